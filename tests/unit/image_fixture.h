// Shared by the graphics unit tests: SDL's dummy video, a temporary game
// folder to chdir into, 8-bit BMP files, and a client-like script state.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx.h"
#include "lib_pixelmap.h"
#include "lib_screen.h"
#include "lib_surface.h"
#include "runtime.h"

namespace image_fixture {
inline void ensure_video() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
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

// A temporary folder that is the working directory while the object lives.
class GameFolder {
public:
    GameFolder() {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            old_ = cwd;
        char pattern[] = "/tmp/bm_gfx_XXXXXX";
        if (char* made = mkdtemp(pattern))
            path_ = made;
        if (chdir(path_.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << path_;
        for (const char* folder : {"base", "data", "wiidata"})
            mkdir_(folder);
    }
    ~GameFolder() {
        if (!old_.empty() && chdir(old_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_;
        std::string command = "rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << path_;
    }
    // Saves `surface` as relative `file` (the surface stays the caller's).
    static void save(SDL_Surface* surface, const char* file) { ASSERT_EQ(SDL_SaveBMP(surface, file), 0); }

private:
    static void mkdir_(const char* folder) {
        std::string command = std::string("mkdir -p ") + folder;
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot make " << folder;
    }
    std::string old_, path_;
};

// A state with the base libraries and the drawing libraries.
class ScriptState {
public:
    ScriptState() : L(luaL_newstate()) {
        luaL_openlibs(L);
        lib_surface::open(L);
        lib_screen::open(L);
        lib_pixelmap::open(L);
        lua_getfield(L, LUA_REGISTRYINDEX, "screen");
        lua_setglobal(L, "screen");
    }
    ~ScriptState() { lua_close(L); }
    // Runs `code`; returns the error text, empty on success.
    std::string run(const std::string& code) {
        if (luaL_dostring(L, code.c_str()) == 0)
            return "";
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return message;
    }
    double number(const char* global) {
        lua_getglobal(L, global);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    bool is_nil(const char* global) {
        lua_getglobal(L, global);
        bool nil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return nil;
    }
    // The image of the SDL_Surface object in `global`.
    lib_surface::Image* image(const char* global) {
        lua_getglobal(L, global);
        lib_surface::Image* image = lib_surface::check_image(L, -1);
        lua_pop(L, 1);
        return image;
    }
    lua_State* L;
};
}  // namespace image_fixture
