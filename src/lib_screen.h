// lib_screen.h: the screen object passed to GAME:Draw, and the tiled drawing behind it.
#pragma once
#include <SDL.h>
#include <lua.hpp>

#include <cstdint>

namespace lib_screen {
// Creates the screen object (clear, draw), a table registered as a type is,
// under registry_keys::kScreen.
int open(lua_State* L);

// A screen.draw request in logical-screen pixels: the source area of the image,
// already reduced into the image for x and y, and where its top left lands.
struct TileRequest {
    int src_x, src_y;  // 0 <= src_x < image width, 0 <= src_y < image height
    int src_w, src_h;  // 0 ... 65535
    long dst_x, dst_y;
};

// The request that screen.draw makes of a source table {x, y, w, h} and a
// destination table {x, y} in script units: `src` and `dst` point to the
// entries (nullptr for a missing one), or are nullptr when there is no table.
TileRequest make_request(const SDL_Surface* image, const double* const* src, const double* const* dst);

// Draws the source area onto `target`, repeating the image edge to edge where
// the area runs past its right or bottom edge. Each tile is placed on the
// unclipped grid, so a strip that starts off screen stays seamless. Returns
// the number of blits made (tiles wholly off `target` are not blitted).
int draw_tiled(SDL_Surface* target, SDL_Surface* image, const TileRequest& request);

// Fills `target` with 0xRRGGBB.
void clear(SDL_Surface* target, uint32_t rgb);
}  // namespace lib_screen
