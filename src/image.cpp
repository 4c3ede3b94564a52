#include "image.h"

#include <cmath>
#include <cstring>
#include <new>

namespace image {
Image* make(SDL_Surface* surface, double detail) { return new (std::nothrow) Image{surface, detail, 1}; }

namespace {
// SDL run-length encodes a keyed surface drawn onto one of its own format.
bool same_format(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           !a->palette && !b->palette;
}

bool made_for(const Image* image, const SDL_PixelFormat* f) {
    return image->copy_bits == f->BitsPerPixel && image->copy_masks[0] == f->Rmask &&
           image->copy_masks[1] == f->Gmask && image->copy_masks[2] == f->Bmask;
}

Uint32 pixel_at(const Uint8* row, int x, int bytes_per_pixel) {
    const Uint8* p = row + x * bytes_per_pixel;
    switch (bytes_per_pixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 3:
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        return p[0] | p[1] << 8 | p[2] << 16;
#else
        return p[0] << 16 | p[1] << 8 | p[2];
#endif
    default: {
        Uint32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// Whether a keyed blit of `copy` skips exactly the pixels a keyed blit of
// `source` skips. They differ where another pixel value of the source turns
// into the copy's key (an 8-bit palette entry of the key's colour; a 32-bit
// pixel whose unused byte is set), or the key into another value.
bool same_transparent_pixels(SDL_Surface* source, const SDL_Surface* copy) {
    if (SDL_LockSurface(source) != 0)
        return false;
    bool same = true;
    const Uint8* from = static_cast<const Uint8*>(source->pixels);
    const Uint8* to = static_cast<const Uint8*>(copy->pixels);
    int from_bytes = source->format->BytesPerPixel, to_bytes = copy->format->BytesPerPixel;
    for (int y = 0; y < source->h && same; y++, from += source->pitch, to += copy->pitch)
        for (int x = 0; x < source->w; x++)
            if ((pixel_at(from, x, from_bytes) == source->format->colorkey) !=
                (pixel_at(to, x, to_bytes) == copy->format->colorkey)) {
                same = false;
                break;
            }
    SDL_UnlockSurface(source);
    return same;
}

// The copy of `source` in `format` (without alpha), its colour key
// run-length encoded; nullptr when the copy would not draw the same pixels.
// Each opaque pixel of the copy is what the blit of the source would write
// (the conversion is that blit); only the transparent pixels may differ.
SDL_Surface* display_copy(SDL_Surface* source, SDL_PixelFormat* format) {
    SDL_Surface* copy = SDL_ConvertSurface(source, format, 0);
    if (!copy)
        return nullptr;
    if (source->flags & SDL_SRCCOLORKEY) {
        if (!same_transparent_pixels(source, copy)) {
            SDL_FreeSurface(copy);
            return nullptr;
        }
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, copy->format->colorkey);
    }
    return copy;
}
}  // namespace

SDL_Surface* drawable(Image* image, const SDL_Surface* target) {
    SDL_Surface* surface = image->surf;
    SDL_PixelFormat* f = target->format;
    if (surface->format->BitsPerPixel < 8 || surface->locked || f->BytesPerPixel < 2 || f->Amask != 0 ||
        surface->format->Amask != 0 || (surface->flags & SDL_SRCALPHA) || same_format(surface->format, f))
        return surface;
    if (image->copy_stale || !made_for(image, f)) {
        // Made at the second draw after a change: an image that changes
        // before every draw (palette animation of a backdrop) would pay for
        // a copy to draw it once.
        if (!image->drawn_since_change) {
            image->drawn_since_change = true;
            return surface;
        }
        if (image->display_copy)
            SDL_FreeSurface(image->display_copy);
        image->display_copy = display_copy(surface, f);
        image->copy_stale = false;
        image->copy_bits = f->BitsPerPixel;
        image->copy_masks[0] = f->Rmask;
        image->copy_masks[1] = f->Gmask;
        image->copy_masks[2] = f->Bmask;
    }
    return image->display_copy ? image->display_copy : surface;
}

void surface_changed(Image* image) {
    if (image) {
        image->copy_stale = true;
        image->drawn_since_change = false;
    }
}

void retain(Image* image) { ++image->holders; }

void release(Image* image) {
    if (--image->holders > 0)
        return;
    if (image->display_copy)
        SDL_FreeSurface(image->display_copy);
    SDL_FreeSurface(image->surf);
    delete image;
}

double units(int pixels, double detail) {
    double value = pixels / (2.0 / detail) / detail;
    return std::isfinite(value) ? std::trunc(value) : 0.0;
}

bool palette_colour(const SDL_Surface* surface, long long index, uint32_t* rgb) {
    const SDL_Palette* palette = surface->format->palette;
    if (!palette || index < 0 || index >= palette->ncolors)
        return false;
    const SDL_Color& c = palette->colors[index];
    *rgb = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
    return true;
}

bool set_palette_colour(SDL_Surface* surface, long long index, uint32_t rgb) {
    const SDL_Palette* palette = surface->format->palette;
    if (!palette || index < 0 || index >= palette->ncolors)
        return false;
    SDL_Color colour = {static_cast<Uint8>(rgb >> 16 & 0xFF), static_cast<Uint8>(rgb >> 8 & 0xFF),
                        static_cast<Uint8>(rgb & 0xFF), 0};
    SDL_SetColors(surface, &colour, static_cast<int>(index), 1);
    return true;
}
}  // namespace image
