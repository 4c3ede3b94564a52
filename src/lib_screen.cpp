#include "lib_screen.h"

#include <algorithm>
#include <cmath>

#include "gfx.h"
#include "image.h"
#include "lib_surface.h"
#include "lua_util.h"
#include "registry_keys.h"

namespace lib_screen {
namespace {
// Script units to pixels: doubled and truncated toward zero.
double pixels(double units) { return std::trunc(2 * units); }

// A source position reduced into 0 ... size - 1 (size > 0).
int wrap(double value, int size) {
    if (!std::isfinite(value))
        return 0;
    double r = std::fmod(value, size);
    if (r < 0)
        r += size;
    return static_cast<int>(r);
}

// A source size kept to its low 16 bits.
int low16(double value) {
    if (!(std::fabs(value) < 9.2e18))
        return 0;
    return static_cast<int>(static_cast<uint64_t>(static_cast<int64_t>(value)) & 0xFFFF);
}

// A destination coordinate. Beyond +-2^20 pixels no part of a source area
// (at most 65535 pixels) can reach the screen, so the value is held there.
long position(double value) {
    constexpr double kFar = 1 << 20;
    if (std::isnan(value))
        return 0;
    return static_cast<long>(std::max(-kFar, std::min(kFar, value)));
}

// One tile at grid position (gx, gy); SDL gets a copy clipped at the screen's
// top and left, where its own clipping would move the grid.
int blit_tile(SDL_Surface* target, SDL_Surface* image, int x, int y, int w, int h, long gx, long gy) {
    if (gx < 0) {
        x += static_cast<int>(-gx);
        w -= static_cast<int>(-gx);
        gx = 0;
    }
    if (gy < 0) {
        y += static_cast<int>(-gy);
        h -= static_cast<int>(-gy);
        gy = 0;
    }
    if (w <= 0 || h <= 0)
        return 0;
    SDL_Rect from = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect to = {static_cast<Sint16>(gx), static_cast<Sint16>(gy), 0, 0};
    SDL_UpperBlit(image, &from, target, &to);
    return 1;
}

// Pieces along one axis: the first from `start` to the image's edge, then
// whole images, then the rest of `length`. Calls `each(source start, piece
// length, grid position)` for every piece that can touch 0 ... limit - 1.
template <typename Each>
int for_pieces(int start, long length, int size, long grid, long limit, Each each) {
    int count = 0;
    int s = start;
    long left = length;
    for (;;) {
        long piece = std::min<long>(left, size - s);
        if (grid >= limit)
            break;
        if (grid + piece > 0 && piece > 0)
            count += each(s, static_cast<int>(piece), grid);
        if (s + left <= size)
            break;
        long first = size - s;
        left -= first;
        grid += first;
        s = 0;
        // Whole images that end before 0 are stepped over at once.
        if (grid < 0 && left > size) {
            long skip = std::min((-grid) / size, (left - 1) / size);
            grid += skip * size;
            left -= skip * size;
        }
    }
    return count;
}

int l_clear(lua_State* L) {
    bool in_range;
    int64_t colour = lua_util::opt_int64(L, 1, 0, &in_range);
    if (SDL_Surface* screen = gfx::logical_screen())
        clear(screen, static_cast<uint32_t>(static_cast<uint64_t>(colour) & 0xFFFFFF));
    return 0;
}

// Reads entries 1 ... count of the table at `index` into `values`, leaving
// the pointer of a missing entry null; false when there is no table.
bool read_entries(lua_State* L, int index, int count, double* values, const double** present) {
    for (int i = 0; i < count; ++i)
        present[i] = nullptr;
    if (!lua_istable(L, index))
        return false;
    for (int i = 0; i < count; ++i) {
        lua_rawgeti(L, index, i + 1);
        if (!lua_isnil(L, -1)) {
            values[i] = luaL_checknumber(L, lua_gettop(L));
            present[i] = &values[i];
        }
        lua_pop(L, 1);
    }
    return true;
}

int l_draw(lua_State* L) {
    lib_surface::Image* image = lib_surface::check_image(L, 1);
    double src_values[4], dst_values[2];
    const double* src[4];
    const double* dst[2];
    bool has_src = read_entries(L, 2, 4, src_values, src);
    bool has_dst = read_entries(L, 3, 2, dst_values, dst);
    SDL_Surface* screen = gfx::logical_screen();
    if (!image || !screen)
        return 0;
    draw_tiled(screen, image::drawable(image, screen),
               make_request(image->surf, has_src ? src : nullptr, has_dst ? dst : nullptr));
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"clear", l_clear},
    {"draw", l_draw},
    {nullptr, nullptr},
};
}  // namespace

int open(lua_State* L) {
    lua_util::register_type(L, registry_keys::kScreen, kFunctions);
    return 0;
}

TileRequest make_request(const SDL_Surface* image, const double* const* src, const double* const* dst) {
    const int w = image->w, h = image->h;
    TileRequest r = {0, 0, w, h, 0, 0};
    if (w <= 0 || h <= 0)
        return r;
    if (dst) {
        r.dst_x = position(dst[0] ? pixels(*dst[0]) : 0);
        r.dst_y = position(dst[1] ? pixels(*dst[1]) : 0);
    }
    if (!src)
        return r;
    // A missing entry takes the current value, which is then doubled like any
    // other: a missing size becomes twice the image's.
    r.src_x = wrap(pixels(src[0] ? *src[0] : r.src_x), w);
    r.src_y = wrap(pixels(src[1] ? *src[1] : r.src_y), h);
    r.src_w = low16(pixels(src[2] ? *src[2] : r.src_w));
    r.src_h = low16(pixels(src[3] ? *src[3] : r.src_h));
    return r;
}

int draw_tiled(SDL_Surface* target, SDL_Surface* image, const TileRequest& r) {
    const int w = image->w, h = image->h;
    if (w <= 0 || h <= 0)
        return 0;
    return for_pieces(r.src_x, r.src_w, w, r.dst_x, target->w, [&](int x, int tile_w, long gx) {
        return for_pieces(r.src_y, r.src_h, h, r.dst_y, target->h, [&](int y, int tile_h, long gy) {
            return blit_tile(target, image, x, y, tile_w, tile_h, gx, gy);
        });
    });
}

void clear(SDL_Surface* target, uint32_t rgb) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}
}  // namespace lib_screen
