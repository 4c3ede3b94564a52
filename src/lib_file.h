// lib_file.h: io, FILE* and the constant tables of the file library.
#pragma once
#include <lua.hpp>

namespace lib_file {
void open(lua_State* L);
}
