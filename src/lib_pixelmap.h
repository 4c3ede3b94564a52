// lib_pixelmap.h: the PixelMap type.
#pragma once
#include <lua.hpp>

namespace lib_pixelmap {
void open(lua_State* L);
}
