// lib_screen.h: the screen object passed to GAME:Draw.
#pragma once
#include <lua.hpp>

namespace lib_screen {
void open(lua_State* L);
}
