#include "lib_pixelmap.h"

#include <cmath>
#include <new>

#include "lua_util.h"

namespace lib_pixelmap {
const char* const kTypeName = "PixelMap";

namespace {
using image::Image;

struct Map {
    Image* image;  // nullptr once finished
    int x, y;      // origin in surface pixels
    int ref;       // registry reference to the SDL_Surface object while open
};

Map* check_map(lua_State* L) { return static_cast<Map*>(lua_util::check_object(L, 1, kTypeName)); }

// Image pixels per surface pixel's worth of map coordinate: 2 for ordinary images.
double map_scale(const Image* image) { return 2.0 / image->detail; }

// Also the finaliser: unlocks once, lets the surface object go, and clears
// the map so that every later call does nothing.
int l_finish(lua_State* L) {
    Map* map = check_map(L);
    if (!map)
        return 0;
    lua_util::clear_object(L, 1);
    if (map->image) {
        SDL_UnlockSurface(map->image->surf);
        image::release(map->image);
        luaL_unref(L, LUA_REGISTRYINDEX, map->ref);
    }
    delete map;
    return 0;
}

// The map coordinates at stack 2 and 3 (default 0), read in that order.
struct Coordinates {
    int64_t cx, cy;
    bool in_range;
};
Coordinates check_coordinates(lua_State* L) {
    bool x_ok, y_ok;
    int64_t cx = lua_util::opt_int64(L, 2, 0, &x_ok);
    int64_t cy = lua_util::opt_int64(L, 3, 0, &y_ok);
    return {cx, cy, x_ok && y_ok};
}

// The surface pixel for `at`, if the map is open on an 8-bit surface and the
// pixel lies on it.
bool pixel_at(const Map* map, Coordinates at, int* px, int* py) {
    const SDL_Surface* s = map->image->surf;
    if (!at.in_range || s->format->BytesPerPixel != 1)
        return false;
    return map_pixel(static_cast<double>(at.cx), static_cast<double>(at.cy), map_scale(map->image), map->x, map->y,
                     s->w, s->h, px, py);
}

int l_get_color_index(lua_State* L) {
    Map* map = check_map(L);
    if (!map || !map->image)
        return 0;
    int px, py;
    if (!pixel_at(map, check_coordinates(L), &px, &py))
        return 0;
    const SDL_Surface* s = map->image->surf;
    lua_pushinteger(L, static_cast<const uint8_t*>(s->pixels)[py * s->pitch + px]);
    return 1;
}

int l_get_rgb(lua_State* L) {
    Map* map = check_map(L);
    if (!map || !map->image)
        return 0;
    bool in_range = false;
    int64_t index = lua_util::check_int64(L, 2, &in_range);
    uint32_t rgb = 0;
    if (!in_range || !image::palette_colour(map->image->surf, index, &rgb))
        return 0;
    lua_pushinteger(L, static_cast<lua_Integer>(rgb));
    return 1;
}

int l_set_color_index(lua_State* L) {
    Map* map = check_map(L);
    if (!map || !map->image)
        return 0;
    Coordinates at = check_coordinates(L);
    bool index_in_range;
    int64_t index = lua_util::opt_int64(L, 4, 0, &index_in_range);
    int px, py;
    if (!pixel_at(map, at, &px, &py))
        return 0;
    write_block(map->image->surf, px, py, map_scale(map->image),
                static_cast<uint8_t>(static_cast<uint64_t>(index) & 0xFF));
    return 0;
}

const luaL_Reg kMethods[] = {
    {"__gc", l_finish},
    {"finish", l_finish},
    {"getColorIndex", l_get_color_index},
    {"getRGB", l_get_rgb},
    {"setColorIndex", l_set_color_index},
    {nullptr, nullptr},
};
}  // namespace

int open(lua_State* L) {
    lua_util::register_type(L, kTypeName, kMethods);
    return 0;
}

void push_map(lua_State* L, int surface_index, Image* image, int x, int y) {
    surface_index = surface_index < 0 ? lua_gettop(L) + surface_index + 1 : surface_index;
    lua_util::push_object(L, kTypeName, nullptr);
    Map* map = new (std::nothrow) Map{nullptr, x, y, LUA_NOREF};
    if (!map)
        luaL_error(L, "not enough memory");
    lua_util::set_object(L, -1, map);
    lua_pushvalue(L, surface_index);
    map->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (SDL_LockSurface(image->surf) < 0) {
        luaL_unref(L, LUA_REGISTRYINDEX, map->ref);
        return;  // an unlockable surface gives a map that is already finished
    }
    image::retain(image);
    image::surface_changed(image);  // its pixels may be written from now on
    map->image = image;
}

bool map_pixel(double coordinate_x, double coordinate_y, double scale, int origin_x, int origin_y, int w, int h,
               int* px, int* py) {
    double x = std::trunc(coordinate_x * scale + origin_x);
    double y = std::trunc(coordinate_y * scale + origin_y);
    if (!(x >= 0 && x < w && y >= 0 && y < h))
        return false;
    *px = static_cast<int>(x);
    *py = static_cast<int>(y);
    return true;
}

void write_block(SDL_Surface* surface, int px, int py, double scale, uint8_t index) {
    if (!(scale > 0) || surface->format->BytesPerPixel != 1 || px < 0 || py < 0)
        return;
    // i and j run while below the scale: ceil(scale) offsets, cut at the edge.
    double side = std::ceil(scale);
    int columns = side < surface->w - px ? static_cast<int>(side) : surface->w - px;
    int rows = side < surface->h - py ? static_cast<int>(side) : surface->h - py;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            pixels[(py + j) * surface->pitch + px + i] = index;
}
}  // namespace lib_pixelmap
