// lib_surface.h: pbm and the SDL_Surface type.
#pragma once
#include <SDL.h>
#include <lua.hpp>

#include <cstdint>

#include "image.h"

namespace lib_surface {
extern const char* const kTypeName;  // "SDL_Surface"

// Whether pbm.load may take images from the high-detail folder (the
// configuration's choice; off until it is made).
void set_high_detail(bool on);
bool high_detail();

// Registers pbm and the SDL_Surface type.
int open(lua_State* L);

using image::Image;

// Pushes a new SDL_Surface object owning `surface` (with one holder).
void push_surface(lua_State* L, SDL_Surface* surface, double detail);

// The image held by the SDL_Surface object at `index` (the usual argument
// error for anything else); nullptr once its __gc has run.
Image* check_image(lua_State* L, int index);

}  // namespace lib_surface
