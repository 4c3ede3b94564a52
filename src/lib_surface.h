// lib_surface.h: pbm and the SDL_Surface type.
#pragma once
#include <lua.hpp>

namespace lib_surface {
void open(lua_State* L);
}
