#include "gfx.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "data_search.h"
#include "fatal.h"
#include "sdl_file.h"

namespace gfx {
namespace {
uint8_t scale = 1;
bool fullscreen_mode = false;
SDL_Surface* display = nullptr;
SDL_Surface* logical = nullptr;
// Only when the logical screen's format differs from the display's: the
// enlarged frame, kept from frame to frame, which SDL then converts.
SDL_Surface* enlarged = nullptr;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One source row widened into `out`: every pixel stored `K` (or `factor`)
// times. Loads and stores go through memcpy so that no alignment is assumed;
// the compiler turns them into plain moves.
template <int B, int K>
void widen_row(const uint8_t* in, int w, uint8_t* out, int factor) {
    const int k = K ? K : factor;
    for (int x = 0; x < w; ++x) {
        uint8_t pixel[B];
        std::memcpy(pixel, in + x * B, B);
        for (int dx = 0; dx < k; ++dx)
            std::memcpy(out + (x * k + dx) * B, pixel, B);
    }
}

template <int B, int K>
void enlarge(const uint8_t* src, int src_pitch, int w, int h, uint8_t* dst, int dst_pitch, int factor) {
    const int k = K ? K : factor;
    const size_t row_bytes = static_cast<size_t>(w) * k * B;
    for (int y = 0; y < h; ++y) {
        uint8_t* first = dst + static_cast<ptrdiff_t>(y) * k * dst_pitch;
        widen_row<B, K>(src + static_cast<ptrdiff_t>(y) * src_pitch, w, first, factor);
        for (int dy = 1; dy < k; ++dy)
            std::memcpy(first + static_cast<ptrdiff_t>(dy) * dst_pitch, first, row_bytes);
    }
}

#ifdef __SSE2__
// Four-byte pixels by 2 or 3, four source pixels at a time. `Stream` writes
// the output with stores that bypass the cache (dst and dst_pitch 16-byte
// aligned): a frame that only the display reads afterwards is then not read
// for ownership first, nor does it evict the game's data.
template <int K, bool Stream>
void enlarge4_sse2(const uint8_t* src, int src_pitch, int w, int h, uint8_t* dst, int dst_pitch) {
    const int groups = w / 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = src + static_cast<ptrdiff_t>(y) * src_pitch;
        uint8_t* first = dst + static_cast<ptrdiff_t>(y) * K * dst_pitch;
        // Row by row, re-reading the (cached) source row, so that every
        // output row is written front to back in whole cache lines.
        for (int dy = 0; dy < K; ++dy) {
            uint8_t* row = first + static_cast<ptrdiff_t>(dy) * dst_pitch;
            for (int g = 0; g < groups; ++g) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + g * 16));
                __m128i out[K];
                if (K == 2) {
                    out[0] = _mm_unpacklo_epi32(v, v);  // p0 p0 p1 p1
                    out[1] = _mm_unpackhi_epi32(v, v);  // p2 p2 p3 p3
                } else {
                    out[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0));      // p0 p0 p0 p1
                    out[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1));      // p1 p1 p2 p2
                    out[K - 1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2));  // p2 p3 p3 p3
                }
                for (int i = 0; i < K; ++i) {
                    auto* to = reinterpret_cast<__m128i*>(row + (g * K + i) * 16);
                    if (Stream)
                        _mm_stream_si128(to, out[i]);
                    else
                        _mm_storeu_si128(to, out[i]);
                }
            }
        }
        // The last w % 4 pixels.
        const int done = groups * 4;
        if (done < w) {
            widen_row<4, K>(in + done * 4, w - done, first + done * 4 * K, K);
            for (int dy = 1; dy < K; ++dy)
                std::memcpy(first + static_cast<ptrdiff_t>(dy) * dst_pitch + done * 4 * K, first + done * 4 * K,
                            static_cast<size_t>(w - done) * 4 * K);
        }
    }
    if (Stream)
        _mm_sfence();  // the streamed stores are seen before anything later
}
#endif

template <int B>
void enlarge_bpp(const uint8_t* src, int src_pitch, int w, int h, uint8_t* dst, int dst_pitch, int factor) {
    switch (factor) {
    case 2:
        enlarge<B, 2>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    case 3:
        enlarge<B, 3>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    default:
        enlarge<B, 0>(src, src_pitch, w, h, dst, dst_pitch, factor);
    }
}

// SDL 1.2 keeps a surface's pitch in 16 bits and sizes its pixels with an
// int: a BMP whose header asks for more would be decoded past its buffer
// (or, with a height of -2^31, as a surface of negative height). Reads the
// header from the start of `file` and rewinds it; the reason the size cannot
// be loaded, or nullptr when it can (or when SDL will refuse the file itself).
const char* bmp_size_problem(std::FILE* file) {
    unsigned char h[30];
    size_t got = std::fread(h, 1, sizeof h, file);
    std::rewind(file);
    if (got < 26 || h[0] != 'B' || h[1] != 'M')
        return nullptr;
    auto u16 = [&](int at) { return static_cast<uint32_t>(h[at] | h[at + 1] << 8); };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    int64_t width, height, bits;
    if (u32(14) == 12) {  // the old OS/2 header: 16-bit sizes
        width = static_cast<int16_t>(u16(18));
        height = static_cast<int16_t>(u16(20));
        bits = u16(24);
    } else {
        if (got < 30)
            return nullptr;
        width = static_cast<int32_t>(u32(18));
        height = static_cast<int32_t>(u32(22));
        bits = u16(28);
    }
    if (height < 0)
        height = -height;  // rows stored top down
    if (width <= 0 || height <= 0)
        return "its width or height is not positive";
    int64_t bytes_per_pixel = bits <= 8 ? 1 : (bits + 7) / 8;
    int64_t pitch = (width * bytes_per_pixel + 3) & ~int64_t{3};
    if (pitch > 0xFFFF || height * pitch > INT_MAX)
        return "it is too large";
    return nullptr;
}

bool same_layout(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == b->Amask && !a->palette && !b->palette;
}

// Enlarges the whole of `from` into the top left of `into` (same pixel size);
// `uncached` for a surface nothing here reads again (the display).
void enlarge_surface(SDL_Surface* from, SDL_Surface* into, int factor, bool uncached) {
    // SDL_MUSTLOCK also covers a colour-keyed surface that SDL holds RLE-encoded.
    bool lock_from = SDL_MUSTLOCK(from), lock_into = SDL_MUSTLOCK(into);
    if (lock_from && SDL_LockSurface(from) < 0)
        return;
    if (lock_into && SDL_LockSurface(into) < 0) {
        if (lock_from)
            SDL_UnlockSurface(from);
        return;
    }
    (uncached ? enlarge_pixels_uncached : enlarge_pixels)(static_cast<const uint8_t*>(from->pixels), from->pitch,
                                                          from->w, from->h, from->format->BytesPerPixel,
                                                          static_cast<uint8_t*>(into->pixels), into->pitch, factor);
    if (lock_into)
        SDL_UnlockSurface(into);
    if (lock_from)
        SDL_UnlockSurface(from);
}
}  // namespace

void set_screen_scale(uint8_t s) { scale = s ? s : 1; }
uint8_t screen_scale() { return scale; }
void set_fullscreen(bool on) { fullscreen_mode = on; }
bool fullscreen() { return fullscreen_mode; }

void set_video_mode() {
    if (enlarged)
        SDL_FreeSurface(enlarged);
    enlarged = nullptr;
    if (logical && logical != display)
        SDL_FreeSurface(logical);
    logical = nullptr;

    // SDL 1.2 keeps a surface's pitch in 16 bits: a wider screen would be
    // made with a pitch that wrapped around, and drawn past its pixels.
    constexpr int kMaxScale = 0xFFFF / (kWidth * 4);
    if (scale > kMaxScale)
        fatal("Render.Resolution asks for a %dx%d screen, larger than SDL can make (at most %dx%d)\n", kWidth * scale,
              kHeight * scale, kWidth * kMaxScale, kHeight * kMaxScale);
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info)
        fatal("SDL video error: %s\n", SDL_GetError());
    Uint32 flags = SDL_DOUBLEBUF;
    if (fullscreen_mode)
        flags |= SDL_FULLSCREEN;
    if (info->hw_available)
        flags |= SDL_HWSURFACE;
    if (info->blit_hw)
        flags |= SDL_HWACCEL;
    display = SDL_SetVideoMode(kWidth * scale, kHeight * scale, 32, flags);
    if (!display)
        fatal("SDL video error: %s\n", SDL_GetError());
    if (display->w < kWidth * scale || display->h < kHeight * scale ||
        display->pitch < display->w * display->format->BytesPerPixel) {
        int w = display->w, h = display->h;
        display = nullptr;
        fatal("SDL video error: asked for a %dx%d screen, got %dx%d\n", kWidth * scale, kHeight * scale, w, h);
    }
    if (scale <= 1) {
        logical = display;
        return;
    }

    const SDL_PixelFormat* f = display->format;
    SDL_Surface* made =
        SDL_CreateRGBSurface(SDL_HWSURFACE, kWidth, kHeight, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!made)
        fatal("Could not create the %dx%d screen: %s\n", kWidth, kHeight, SDL_GetError());
    if (SDL_Surface* converted = SDL_DisplayFormat(made)) {
        SDL_FreeSurface(made);
        made = converted;
    }
    logical = made;
    bool direct = same_layout(logical->format, display->format) && logical->w == kWidth && logical->h == kHeight &&
                  display->w >= kWidth * scale && display->h >= kHeight * scale;
    if (!direct) {
        const SDL_PixelFormat* lf = logical->format;
        enlarged = SDL_CreateRGBSurface(0, kWidth * scale, kHeight * scale, lf->BitsPerPixel, lf->Rmask, lf->Gmask,
                                        lf->Bmask, lf->Amask);
        if (!enlarged)
            fatal("Could not create the %dx%d frame: %s\n", kWidth * scale, kHeight * scale, SDL_GetError());
    }
}

// At a scale above 1 the frame is enlarged straight into the display surface
// when both share a pixel layout (the usual case, since the logical screen is
// made in the display's format); otherwise into a kept surface that SDL
// converts while blitting. Either way nothing is allocated per frame and the
// pixels are those of upscale_surface followed by a display-format blit.
void present_screen() {
    if (!display)
        return;
    if (scale > 1 && logical && logical != display) {
        if (enlarged) {
            enlarge_surface(logical, enlarged, scale, false);
            SDL_Rect at = {0, 0, 0, 0};
            SDL_UpperBlit(enlarged, nullptr, display, &at);
        } else {
            enlarge_surface(logical, display, scale, true);
        }
    }
    SDL_Flip(display);
}

SDL_Surface* logical_screen() { return logical; }
SDL_Surface* display_surface() { return display; }

SDL_Surface* load_image(const char* name, bool* from_high_detail, bool high_detail, const char* where) {
    data_search::Found found = data_search::open_image_file(name, high_detail);
    if (!found.file && found.error == ENOENT)
        fatal("%sCould not find image '%s'\n", where, name);
    if (!found.file && found.error == data_search::kRefusedName)
        fatal("%sCould not load image '%s': %s\n", where, name, data_search::error_text(found.error));
    if (!found.file)
        fatal("%sCould not load image '%s' (%s): %s\n", where, name, found.path, data_search::error_text(found.error));
    if (from_high_detail)
        *from_high_detail = data_search::in_high_detail_folder(found.path);
    if (const char* problem = bmp_size_problem(found.file)) {
        std::fclose(found.file);
        fatal("%sCould not load image '%s' (%s): %s\n", where, name, found.path, problem);
    }
    SDL_Surface* image = nullptr;
    if (SDL_RWops* file = sdl_file::wrap(found.file, true))
        image = SDL_LoadBMP_RW(file, 1);
    else
        std::fclose(found.file);
    if (!image)
        fatal("%sCould not load image '%s' (%s): %s\n", where, name, found.path, SDL_GetError());
    SDL_SetColorKey(image, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(image->format, 0, 0, 0));
    return image;
}

SDL_Surface* upscale_surface(SDL_Surface* source, uint8_t factor) {
    if (!source)
        return nullptr;
    const SDL_PixelFormat* f = source->format;
    // SDL refuses surfaces this wide or high (the pitch is 16 bits).
    if (source->w < 0 || source->h < 0 || static_cast<long>(source->w) * factor >= 16384 ||
        static_cast<long>(source->h) * factor >= 65536)
        return nullptr;
    SDL_Surface* result = SDL_CreateRGBSurface(0, source->w * factor, source->h * factor, f->BitsPerPixel, f->Rmask,
                                               f->Gmask, f->Bmask, f->Amask);
    if (!result)
        return nullptr;
    if (f->palette)
        SDL_SetColors(result, f->palette->colors, 0, f->palette->ncolors);
    if (source->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(result, SDL_SRCCOLORKEY | SDL_RLEACCEL, f->colorkey);
    // The pixels are read from the source itself under a lock: a private
    // same-format copy (SDL_ConvertSurface) would hold the same bytes, but
    // SDL refuses to make one of an 8-bit surface whose palette is all black,
    // as every pbm.create surface's is.
    if (factor > 0)
        enlarge_surface(source, result, factor, false);
    return result;
}

namespace {
void enlarge_into(const uint8_t* src, int src_pitch, int w, int h, int bytes_per_pixel, uint8_t* dst, int dst_pitch,
                  int factor, bool streaming) {
    if (factor <= 0 || w <= 0 || h <= 0)
        return;
    switch (bytes_per_pixel) {
    case 1:
        enlarge_bpp<1>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    case 2:
        enlarge_bpp<2>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    case 3:
        enlarge_bpp<3>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    case 4:
#ifdef __SSE2__
        streaming = streaming && reinterpret_cast<uintptr_t>(dst) % 16 == 0 && dst_pitch % 16 == 0;
        if (factor == 2) {
            if (streaming)
                enlarge4_sse2<2, true>(src, src_pitch, w, h, dst, dst_pitch);
            else
                enlarge4_sse2<2, false>(src, src_pitch, w, h, dst, dst_pitch);
            break;
        }
        if (factor == 3) {
            if (streaming)
                enlarge4_sse2<3, true>(src, src_pitch, w, h, dst, dst_pitch);
            else
                enlarge4_sse2<3, false>(src, src_pitch, w, h, dst, dst_pitch);
            break;
        }
#endif
        enlarge_bpp<4>(src, src_pitch, w, h, dst, dst_pitch, factor);
        break;
    default:
        break;
    }
}
}  // namespace

void enlarge_pixels(const uint8_t* src, int src_pitch, int w, int h, int bytes_per_pixel, uint8_t* dst, int dst_pitch,
                    int factor) {
    enlarge_into(src, src_pitch, w, h, bytes_per_pixel, dst, dst_pitch, factor, false);
}

void enlarge_pixels_uncached(const uint8_t* src, int src_pitch, int w, int h, int bytes_per_pixel, uint8_t* dst,
                             int dst_pitch, int factor) {
    enlarge_into(src, src_pitch, w, h, bytes_per_pixel, dst, dst_pitch, factor, true);
}
}  // namespace gfx
