// Sprite blits per frame: 2000 draws of an 8-bit 32x32 image (a 16x16 image
// as pbm.load enlarges it, the colour key around a disc) onto the logical
// screen, from the 8-bit surface itself and from its display-format copy
// (image::drawable), alternating frame by frame in one run. Checks that
// both give the same screen.
//   bench_sprites [frames] [bits]  (default 200 frames of the 8-bit image;
//   bits 24 draws the same picture as a 24-bit image)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx.h"
#include "image.h"
#include "lib_screen.h"
#include "lib_surface.h"

namespace {
constexpr int kSprites = 2000;

// As pbm.load makes it from the fixture game's 16x16 BMP of nine colours: the
// loaded surface enlarged twice, whose palette has 256 entries, the ones past
// the file's black like the colour key.
SDL_Surface* make_sprite() {
    SDL_Surface* s = SDL_CreateRGBSurface(0, 16, 16, 8, 0, 0, 0, 0);
    const SDL_Color colours[9] = {{0, 0, 0, 0},     {255, 0, 0, 0},     {0, 255, 0, 0},
                                  {0, 0, 255, 0},   {255, 255, 0, 0},   {255, 0, 255, 0},
                                  {0, 255, 255, 0}, {128, 128, 128, 0}, {255, 255, 255, 0}};
    s->format->palette->ncolors = 9;  // as a BMP of nine colours loads
    SDL_SetColors(s, const_cast<SDL_Color*>(colours), 0, 9);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int dx = x * 2 - 15, dy = y * 2 - 15;
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] =
                dx * dx + dy * dy > 225 ? 0 : static_cast<Uint8>(1 + (x + y) % 8);
        }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Surface* enlarged = gfx::upscale_surface(s, 2);
    SDL_FreeSurface(s);
    return enlarged;
}

// The same picture as a 24-bit BMP loads: no palette, black the key.
SDL_Surface* make_sprite_24() {
    SDL_Surface* indexed = make_sprite();
    SDL_Surface* s = SDL_CreateRGBSurface(0, indexed->w, indexed->h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_SetColorKey(indexed, 0, 0);
    SDL_BlitSurface(indexed, nullptr, s, nullptr);
    SDL_FreeSurface(indexed);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, 0, 0, 0));
    return s;
}

double draw_frame(SDL_Surface* screen, SDL_Surface* sprite) {
    auto start = std::chrono::steady_clock::now();
    lib_screen::clear(screen, 0x102030);
    for (int i = 0; i < kSprites; ++i) {
        lib_screen::TileRequest r = {0, 0, 32, 32, (i * 37) % 640 - 16, (i * 53) % 480 - 16};
        lib_screen::draw_tiled(screen, sprite, r);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    int bits = argc > 2 ? std::atoi(argv[2]) : 8;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    gfx::set_screen_scale(2);
    gfx::set_video_mode();
    SDL_Surface* screen = gfx::logical_screen();
    image::Image image{bits == 24 ? make_sprite_24() : make_sprite(), 1.0, 1};
    image::drawable(&image, screen);  // the first draw after a change makes no copy
    SDL_Surface* copy = image::drawable(&image, screen);
    std::vector<double> plain, cached;
    std::vector<Uint32> first;
    bool identical = copy != image.surf;
    for (int f = 0; f < frames; ++f) {
        plain.push_back(draw_frame(screen, image.surf));
        if (f == 0)
            first.assign(static_cast<Uint32*>(screen->pixels),
                         static_cast<Uint32*>(screen->pixels) + screen->h * screen->pitch / 4);
        cached.push_back(draw_frame(screen, image::drawable(&image, screen)));
        if (f == 0)
            identical = identical && std::equal(first.begin(), first.end(), static_cast<Uint32*>(screen->pixels));
    }
    std::printf(
        "%d blits of 32x32 per frame, median of %d frames: %d-bit %.3f ms, display copy %.3f ms, ratio %.2f, "
        "identical %s\n",
        kSprites, frames, bits, median(plain), median(cached), median(cached) / median(plain),
        identical ? "yes" : "no");
    SDL_FreeSurface(image.display_copy);
    SDL_FreeSurface(image.surf);
    SDL_Quit();
    return identical ? 0 : 1;
}
