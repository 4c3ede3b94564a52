// lib_file.h: io, FILE* and the constant tables of the file library: the
// script binding of the file_io module.
#pragma once
#include <lua.hpp>

namespace lib_file {
// Sets IO, ENDIAN, SEEK, SIGNED and UNSIGNED, registers `io` (open, exists)
// and the "FILE*" type, in that order. The state must not have Lua's own io
// library opened: its file type has the same name.
int open(lua_State* L);

}  // namespace lib_file
