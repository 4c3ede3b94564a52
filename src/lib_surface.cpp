/*
 * Gives scripts the pbm table and the SDL_Surface object, whose slot holds an image made of one
 * SDL surface and its detail. Loading and creating both push an empty object first, then obtain
 * the surface, then let adopt fill the slot. Methods fetch the image through check_image and
 * return nothing once the finaliser has cleared the slot. Script units are doubled to give pixels,
 * and loaded images are enlarged to match that scale.
 */
#include "lib_surface.h"

#include <cmath>
#include <cstdint>

#include "file_io.h"
#include "gfx.h"
#include "image.h"
#include "lib_pixelmap.h"
#include "lua_util.h"
#include "path_rules.h"
#include "sdl_file.h"

namespace lib_surface {
const char* const kTypeName = "SDL_Surface";

namespace {
// SDL's own limits on a surface (its pitch is 16 bits wide).
constexpr double kMaxWidth = 16384;
// Both limits are exclusive: a width of 8191.5 gives 16383 pixels and passes, 8192 gives 16384 and
// is refused.
constexpr double kMaxHeight = 65536;

bool high_detail_images = false;

// Pushes an already truncated value as an integer, 0 for one that is not finite.
void push_whole(lua_State* L, double value) { lua_pushnumber(L, std::isfinite(value) ? std::trunc(value) : 0.0); }

// Binds `surface` to the object on top of the stack, or frees it and raises.
void adopt(lua_State* L, SDL_Surface* surface, double detail) {
    // The surface is freed before luaL_error, which does not return. The object then stays empty,
    // so its finaliser has nothing to release.
    Image* image = image::make(surface, detail);
    if (!image) {
        SDL_FreeSurface(surface);
        luaL_error(L, "not enough memory");
    }
    lua_util::set_object(L, -1, image);
}

int l_load(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    double detail = luaL_optnumber(L, 2, 1.0);
    // An omitted third argument counts as true, but an explicit nil counts as false, since
    // lua_gettop includes it.
    bool want_high_detail = lua_gettop(L) >= 3 ? lua_toboolean(L, 3) : true;
    // Made before the surface exists: an error raised while pushing would otherwise leak it.
    lua_util::push_object(L, kTypeName, nullptr);
    bool from_high_detail = false;
    luaL_where(L, 1);  // the calling script's place, for the fatal message
    SDL_Surface* surface =
        gfx::load_image(name, &from_high_detail, high_detail_images && want_high_detail, lua_tostring(L, -1));
    lua_pop(L, 1);
    if (from_high_detail)
        detail = 2.0;
    // Detail 1 gives factor 2 and doubles the image; detail 2 gives 1 and leaves it as it is. A
    // fraction is dropped: detail 0.75 gives about 2.67 and enlarges by 2.
    double factor = 2.0 / detail;
    if (factor > 1) {
        // Keeps the cast to uint8_t in range; detail 0 gives an infinite factor and ends here too.
        if (!(factor < 256)) {
            SDL_FreeSurface(surface);
            return luaL_error(L, "pbm.load: detail %f is too small for image '%s'", detail, name);
        }
        uint8_t k = static_cast<uint8_t>(factor);
        SDL_Surface* enlarged = gfx::upscale_surface(surface, k);
        SDL_FreeSurface(surface);
        if (!enlarged)
            return luaL_error(L, "pbm.load: image '%s' cannot be enlarged %d times", name, static_cast<int>(k));
        surface = enlarged;
    }
    adopt(L, surface, detail);
    lua_pushboolean(L, from_high_detail);
    return 2;
}

int l_create(lua_State* L) {
    double w = luaL_optnumber(L, 1, 8.0);
    double h = luaL_optnumber(L, 2, 8.0);
    double pw = std::trunc(2 * w), ph = std::trunc(2 * h);
    // The negated test also refuses NaN, for which each comparison is false.
    if (!(pw >= 0 && pw < kMaxWidth && ph >= 0 && ph < kMaxHeight))
        return luaL_error(L, "pbm.create: size %f x %f is out of range", w, h);
    lua_util::push_object(L, kTypeName, nullptr);
    SDL_Surface* surface = SDL_CreateRGBSurface(0, static_cast<int>(pw), static_cast<int>(ph), 8, 0, 0, 0, 0);
    if (!surface)
        return luaL_error(L, "pbm.create: %s", SDL_GetError());
    adopt(L, surface, 1.0);
    return 1;
}

// The live surface of the object at 1, or nullptr once it was released.
SDL_Surface* live_surface(lua_State* L) {
    Image* image = check_image(L, 1);
    return image ? image->surf : nullptr;
}

int l_gc(lua_State* L) {
    Image* image = check_image(L, 1);
    // Cleared before the release, so a repeated call finds no image and cannot release it twice.
    lua_util::clear_object(L, 1);
    if (image)
        image::release(image);
    return 0;
}

int l_w(lua_State* L) {
    Image* image = check_image(L, 1);
    if (!image)
        return 0;
    push_whole(L, image::units(image->surf->w, image->detail));
    return 1;
}

int l_h(lua_State* L) {
    Image* image = check_image(L, 1);
    if (!image)
        return 0;
    push_whole(L, image::units(image->surf->h, image->detail));
    return 1;
}

int l_detail(lua_State* L) {
    Image* image = check_image(L, 1);
    if (!image)
        return 0;
    // The fraction is dropped: an image loaded with detail 0.5 reports 0.
    push_whole(L, image->detail);
    return 1;
}

// Origins beyond this lie far outside any surface SDL can make.
int origin(double units) {
    // Truncated before doubling, unlike the sizes in l_create: 1.5 becomes 2 here and 3 there. The
    // negated tests keep the cast in range and send NaN to the lower limit.
    double pixels = 2 * std::trunc(units);
    if (!(pixels > -1e9))
        return -1000000000;
    if (!(pixels < 1e9))
        return 1000000000;
    return static_cast<int>(pixels);
}

int l_get_pixels(lua_State* L) {
    Image* image = check_image(L, 1);
    if (!image)
        return 0;
    double x = luaL_optnumber(L, 2, 0);
    double y = luaL_optnumber(L, 3, 0);
    lib_pixelmap::push_map(L, 1, image, origin(x), origin(y));
    return 1;
}

int l_get_color_index(lua_State* L) {
    SDL_Surface* surface = live_surface(L);
    if (!surface)
        return 0;
    bool in_range = false;
    int64_t index = lua_util::check_int64(L, 2, &in_range);
    uint32_t rgb = 0;
    if (!in_range || !image::palette_colour(surface, index, &rgb))
        return 0;
    lua_pushinteger(L, static_cast<lua_Integer>(rgb));
    return 1;
}

int l_set_color_index(lua_State* L) {
    SDL_Surface* surface = live_surface(L);
    if (!surface)
        return 0;
    bool index_in_range, rgb_in_range;
    int64_t index = lua_util::opt_int64(L, 2, 1, &index_in_range);
    int64_t rgb = lua_util::opt_int64(L, 3, 0, &rgb_in_range);
    // The colour is cut to 24 bits, so -1 stores 0xFFFFFF. surface_changed is called only if the
    // palette was set.
    if (index_in_range &&
        image::set_palette_colour(surface, index, static_cast<uint32_t>(static_cast<uint64_t>(rgb) & 0xFFFFFF)))
        image::surface_changed(check_image(L, 1));
    return 0;
}

int l_save(lua_State* L) {
    SDL_Surface* surface = live_surface(L);
    if (!surface)
        return 0;
    const char* path = luaL_checkstring(L, 2);
    if (!path_rules::path_allowed(path))
        return luaL_error(L, "%s", path_rules::kRefusedMessage);
    // Like every file a script writes: under base/, and in place only when whole.
    file_io::OpenFile opened = file_io::open_script_file(path, file_io::kWrite | file_io::kBinary);
    if (!opened.file)
        return 0;
    SDL_RWops* file = sdl_file::wrap(opened.file, false);
    // The final 1 makes SDL close the RWops, even when saving fails.
    bool written = file && SDL_SaveBMP_RW(surface, file, 1) == 0;
    // Closing comes first in the condition so that it also happens after a failed write; true is
    // returned only if both succeeded.
    if (!file_io::close_script_file(opened, written) || !written)
        return 0;
    lua_pushboolean(L, true);
    return 1;
}

const luaL_Reg kMethods[] = {
    {"__gc", l_gc},
    {"w", l_w},
    {"h", l_h},
    {"detail", l_detail},
    {"getPixels", l_get_pixels},
    {"getColorIndex", l_get_color_index},
    {"setColorIndex", l_set_color_index},
    {"save", l_save},
    {nullptr, nullptr},
};

const luaL_Reg kLibrary[] = {
    {"load", l_load},
    {"create", l_create},
    {nullptr, nullptr},
};
}  // namespace

void set_high_detail(bool on) { high_detail_images = on; }
bool high_detail() { return high_detail_images; }

int open(lua_State* L) {
    luaL_register(L, "pbm", kLibrary);
    lua_pop(L, 1);
    lua_util::register_type(L, kTypeName, kMethods);
    return 0;
}

void push_surface(lua_State* L, SDL_Surface* surface, double detail) {
    lua_util::push_object(L, kTypeName, nullptr);
    adopt(L, surface, detail);
}

Image* check_image(lua_State* L, int index) { return static_cast<Image*>(lua_util::check_object(L, index, kTypeName)); }

}  // namespace lib_surface
