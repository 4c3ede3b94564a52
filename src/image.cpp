#include "image.h"

#include <cmath>
#include <new>

namespace image {
Image* make(SDL_Surface* surface, double detail) { return new (std::nothrow) Image{surface, detail, 1}; }

namespace {
bool made_for(const Image* image, const SDL_PixelFormat* f) {
    return image->copy_bits == f->BitsPerPixel && image->copy_masks[0] == f->Rmask &&
           image->copy_masks[1] == f->Gmask && image->copy_masks[2] == f->Bmask;
}

// Marks in `used` every palette index that a pixel of the 8-bit `surface`
// holds; false when the pixels cannot be read.
bool mark_used_indices(SDL_Surface* surface, bool used[256]) {
    if (SDL_LockSurface(surface) != 0)
        return false;
    const Uint8* row = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < surface->h; y++, row += surface->pitch)
        for (int x = 0; x < surface->w; x++)
            used[row[x]] = true;
    SDL_UnlockSurface(surface);
    return true;
}

// The copy of an 8-bit `source` in `format` (without alpha), its colour key
// run-length encoded; nullptr when the copy would not draw the same pixels:
// the 8-bit blit skips the key's index only, the copy every pixel of the
// key's colour, so no pixel may hold another index of that colour. Only the
// indices in use count: an enlarged or created image has a palette of 256
// entries, most of them black like the usual key.
SDL_Surface* display_copy(SDL_Surface* source, SDL_PixelFormat* format) {
    bool used[256] = {};
    if ((source->flags & SDL_SRCCOLORKEY) && !mark_used_indices(source, used))
        return nullptr;
    SDL_Surface* copy = SDL_ConvertSurface(source, format, 0);
    if (!copy)
        return nullptr;
    if (source->flags & SDL_SRCCOLORKEY) {
        const SDL_Palette* palette = source->format->palette;
        Uint32 key = copy->format->colorkey;
        for (int i = 0; i < 256; i++) {
            if (!used[i] || static_cast<Uint32>(i) == source->format->colorkey)
                continue;
            // An index past the palette has no colour of its own to keep.
            bool keyed = i >= palette->ncolors || SDL_MapRGB(copy->format, palette->colors[i].r, palette->colors[i].g,
                                                             palette->colors[i].b) == key;
            if (keyed) {
                SDL_FreeSurface(copy);
                return nullptr;
            }
        }
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    }
    return copy;
}
}  // namespace

SDL_Surface* drawable(Image* image, const SDL_Surface* target) {
    SDL_Surface* surface = image->surf;
    SDL_PixelFormat* f = target->format;
    if (surface->format->BitsPerPixel != 8 || !surface->format->palette || surface->locked || f->BytesPerPixel < 2 ||
        f->Amask != 0 || (surface->flags & SDL_SRCALPHA))
        return surface;
    if (image->copy_stale || !made_for(image, f)) {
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
    if (image)
        image->copy_stale = true;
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
