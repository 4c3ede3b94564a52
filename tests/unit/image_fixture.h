// Shared by the graphics unit tests: SDL's dummy video, a temporary game
// folder to chdir into, 8-bit BMP files, and a client state.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "fixture.h"
#include "gfx.h"
#include "lib_pixelmap.h"
#include "lib_screen.h"
#include "lib_surface.h"
#include "registry_keys.h"

namespace image_fixture {
inline void ensure_video() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
}

// An 8-bit surface whose pixel (x, y) is (x + 3y) % 256 and whose palette
// entry i is (i, 255 - i, 7): no entry is black, 127 is the nearest.
inline SDL_Surface* make_indexed(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), 7, 0};
    SDL_SetColors(s, colours, 0, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>((x + 3 * y) % 256);
    return s;
}

inline uint8_t index_at(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x];
}

inline Uint32 pixel32(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

// A temporary game folder (with base, data and wiidata) that is the working
// directory while the object lives.
class GameFolder : public fixture::TempFolder {
public:
    GameFolder() { make_folders({"base", "data", "wiidata"}); }
    // Saves `surface` as relative `file` (the surface stays the caller's).
    static void save(SDL_Surface* surface, const char* file) { ASSERT_EQ(SDL_SaveBMP(surface, file), 0); }
};

// A client state, with the screen object in the global `screen` as GAME:Draw
// would get it.
class ScriptState : public fixture::ScriptState {
public:
    ScriptState() {
        lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kScreen);
        lua_setglobal(L, "screen");
    }
    // The image of the SDL_Surface object in `global`.
    image::Image* image(const char* global) {
        lua_getglobal(L, global);
        image::Image* image = lib_surface::check_image(L, -1);
        lua_pop(L, 1);
        return image;
    }
};
}  // namespace image_fixture
