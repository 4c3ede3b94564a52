// lib_pixelmap.h: the PixelMap type, a locked view of one SDL_Surface object's pixels.
#pragma once
#include <lua.hpp>

#include "image.h"

namespace lib_pixelmap {
extern const char* const kTypeName;  // "PixelMap"

// Registers the PixelMap type.
int open(lua_State* L);

// Locks `image` (held by the SDL_Surface object at `surface_index`) and pushes
// a PixelMap on it with its origin at surface pixel (x, y). The map keeps the
// object alive until it is finished.
void push_map(lua_State* L, int surface_index, image::Image* image, int x, int y);

// The surface pixel a map coordinate names: coordinate x scale + origin,
// truncated toward zero; false when it lies outside a `w` x `h` surface.
bool map_pixel(double coordinate_x, double coordinate_y, double scale, int origin_x, int origin_y, int w, int h,
               int* px, int* py);

// Stores `index` into the block of `scale` x `scale` pixels (rounded up) from
// (px, py) of an 8-bit surface, clipped to the surface.
void write_block(SDL_Surface* surface, int px, int py, double scale, uint8_t index);
}  // namespace lib_pixelmap
