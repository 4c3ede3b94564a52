// Presentation at scales 2 and 3: the median time to enlarge and present one
// frame, side by side with the same enlargement written with ordinary stores,
// a plain memcpy of the enlarged frame and the straightforward routine (three
// surfaces per frame, byte-by-byte copy); with warm caches, and after other
// work has gone through 64 MB (as the frame's collection does).
// Checks that every presented frame is the reference enlargement and that
// presenting allocates nothing. Runs on SDL's dummy video driver unless
// SDL_VIDEODRIVER says otherwise.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx.h"

// Every allocation of the process is counted while `counting` is set.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
bool counting = false;
long allocations = 0;
}  // namespace
extern "C" void* malloc(size_t n) {
    allocations += counting;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    allocations += counting;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    allocations += counting;
    return __libc_realloc(p, n);
}

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The routine as first described: private copy, enlarged surface filled byte
// by byte, its display-format conversion, a blit; all freed again.
void straightforward_present(SDL_Surface* logical, SDL_Surface* display, int k) {
    SDL_Surface* copy = SDL_ConvertSurface(logical, logical->format, 0);
    const SDL_PixelFormat* f = copy->format;
    SDL_Surface* big =
        SDL_CreateRGBSurface(0, copy->w * k, copy->h * k, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    SDL_LockSurface(copy);
    SDL_LockSurface(big);
    const int bytes = f->BytesPerPixel;
    for (int y = 0; y < copy->h; ++y)
        for (int dy = 0; dy < k; ++dy)
            for (int x = 0; x < copy->w; ++x)
                for (int dx = 0; dx < k; ++dx)
                    for (int b = 0; b < bytes; ++b)
                        static_cast<Uint8*>(big->pixels)[(y * k + dy) * big->pitch + (x * k + dx) * bytes + b] =
                            static_cast<Uint8*>(copy->pixels)[y * copy->pitch + x * bytes + b];
    SDL_UnlockSurface(big);
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    if (SDL_Surface* converted = SDL_DisplayFormat(big)) {
        SDL_FreeSurface(big);
        big = converted;
    }
    SDL_Rect at = {0, 0, 0, 0};
    SDL_UpperBlit(big, nullptr, display, &at);
    SDL_FreeSurface(big);
    SDL_Flip(display);
}

// The reference picture: upscale_surface, display format, blit.
bool matches_reference(SDL_Surface* logical, SDL_Surface* display, int k) {
    SDL_Surface* big = gfx::upscale_surface(logical, static_cast<uint8_t>(k));
    SDL_Surface* converted = SDL_DisplayFormat(big);
    const SDL_PixelFormat* f = display->format;
    SDL_Surface* out =
        SDL_CreateRGBSurface(0, display->w, display->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    SDL_Rect at = {0, 0, 0, 0};
    SDL_UpperBlit(converted ? converted : big, nullptr, out, &at);
    bool same = true;
    for (int y = 0; y < display->h && same; ++y)
        same = std::memcmp(static_cast<Uint8*>(display->pixels) + y * display->pitch,
                           static_cast<Uint8*>(out->pixels) + y * out->pitch,
                           static_cast<size_t>(display->w) * f->BytesPerPixel) == 0;
    SDL_FreeSurface(out);
    if (converted)
        SDL_FreeSurface(converted);
    SDL_FreeSurface(big);
    return same;
}

// What a frame's collection does to the caches: every line of a buffer
// larger than the last-level cache read and written.
void other_work(std::vector<Uint8>& heap) {
    for (size_t i = 0; i < heap.size(); i += 64)
        heap[i] = static_cast<Uint8>(heap[i] + 1);
    asm volatile("" : : "r"(heap.data()) : "memory");
}

// The frame enlarged with ordinary stores into `frame`, a buffer of the
// display's size of its own (so that each way keeps what it can in the cache).
void plain_present(SDL_Surface* logical, SDL_Surface* display, std::vector<Uint8>& frame, int k) {
    gfx::enlarge_pixels(static_cast<const Uint8*>(logical->pixels), logical->pitch, logical->w, logical->h,
                        logical->format->BytesPerPixel, frame.data(), display->pitch, k);
    asm volatile("" : : "r"(frame.data()) : "memory");
    SDL_Flip(display);
}

void scribble(SDL_Surface* s, unsigned seed) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x) {
            seed = seed * 1103515245u + 12345u;
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(seed >> 16);
        }
}
}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Uint8> heap(64u << 20, 3);
    bool ok = true;
    std::printf("%-6s %-6s %12s %12s %12s %8s %16s %12s %10s\n", "scale", "caches", "present ms", "plain ms",
                "memcpy ms", "ratio", "straightfwd ms", "allocations", "identical");
    for (int k : {2, 3}) {
        gfx::set_screen_scale(static_cast<uint8_t>(k));
        gfx::set_video_mode();
        SDL_Surface* logical = gfx::logical_screen();
        SDL_Surface* display = gfx::display_surface();
        const size_t frame_bytes = static_cast<size_t>(display->pitch) * display->h;
        std::vector<Uint8> from(frame_bytes, 1), to(frame_bytes, 2), plain_frame(frame_bytes, 4);

        for (bool cold : {false, true}) {
            std::vector<double> present_ms, plain_ms, memcpy_ms, straight_ms;
            bool identical = true;
            long frame_allocations = 0;
            for (int i = 0; i < frames + 3; ++i) {
                if (i % 50 == 0) {
                    scribble(logical, static_cast<unsigned>(i + k));
                    gfx::present_screen();
                    identical = identical && matches_reference(logical, display, k);
                }
                if (cold)
                    other_work(heap);
                allocations = 0;
                counting = true;
                auto t = Clock::now();
                gfx::present_screen();
                double present = since(t);
                counting = false;
                frame_allocations += allocations;

                if (cold)
                    other_work(heap);
                t = Clock::now();
                plain_present(logical, display, plain_frame, k);
                double plain = since(t);

                if (cold)
                    other_work(heap);
                t = Clock::now();
                std::memcpy(to.data(), from.data(), frame_bytes);
                asm volatile("" : : "r"(to.data()) : "memory");
                double copy = since(t);

                t = Clock::now();
                if (i % 10 == 0 && !cold)
                    straightforward_present(logical, display, k);
                double straight = since(t);
                if (i >= 3) {  // the first frames warm the caches up
                    present_ms.push_back(present);
                    plain_ms.push_back(plain);
                    memcpy_ms.push_back(copy);
                    if (i % 10 == 0 && !cold)
                        straight_ms.push_back(straight);
                }
            }
            gfx::present_screen();
            identical = identical && matches_reference(logical, display, k);
            double p = median(present_ms), m = median(memcpy_ms);
            char straight[32] = "-";
            if (!straight_ms.empty())
                std::snprintf(straight, sizeof straight, "%.3f", median(straight_ms));
            std::printf("%-6d %-6s %12.3f %12.3f %12.3f %8.2f %16s %12ld %10s\n", k, cold ? "cold" : "warm", p,
                        median(plain_ms), m, p / m, straight, frame_allocations, identical ? "yes" : "NO");
            // With warm caches a memcpy within the last-level cache can beat
            // stores that go to memory: only the game's case is held to it.
            ok = ok && identical && frame_allocations == 0 && (!cold || p <= m);
        }
    }
    SDL_Quit();
    std::printf("%s\n", ok ? "ok: identical, no allocation, at most a memcpy after other work"
                           : "FAILED: see the table (identity, allocations or time)");
    return ok ? 0 : 1;
}
