// image.h: the image record that the SDL_Surface and PixelMap types share,
// its holders, and the pixel and palette work both bindings do on it.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace image {
// What an SDL_Surface object holds. The object and every open PixelMap on it
// are holders (retain, release); the surface is freed when the last of them
// lets go, so the order in which a closing state finalises them does not
// matter.
struct Image {
    SDL_Surface* surf;
    double detail;  // image pixels per script unit
    int holders;
    // A copy of the surface in the screen's format, which draws faster;
    // remade after the palette changed or a PixelMap was opened (see drawable).
    SDL_Surface* display_copy = nullptr;
    bool copy_stale = true;
    bool drawn_since_change = false;
    Uint8 copy_bits = 0;  // the format the copy was made for
    Uint32 copy_masks[3] = {0, 0, 0};
};

// A new record holding `surface` with one holder; nullptr (the surface left
// to the caller) when there is no memory for it.
Image* make(SDL_Surface* surface, double detail);

// What draws `image` onto `target` with the very pixels a blit of its own
// surface would give: its display-format copy when it has (or can make) one,
// else the surface itself (also while a PixelMap holds it locked).
SDL_Surface* drawable(Image* image, const SDL_Surface* target);
// The pixels or palette of `image` may change: its copy is made anew.
void surface_changed(Image* image);

void retain(Image* image);
void release(Image* image);

// Size in script units of `pixels` surface pixels at `detail`, as w() and h()
// report it (0 when the result is not a finite number).
double units(int pixels, double detail);

// Palette entry `index` as 0xRRGGBB; false when the surface has no palette or
// the index lies outside it.
bool palette_colour(const SDL_Surface* surface, long long index, uint32_t* rgb);
// Sets palette entry `index` from 0xRRGGBB; false (nothing changed) as above.
bool set_palette_colour(SDL_Surface* surface, long long index, uint32_t rgb);
}  // namespace image
