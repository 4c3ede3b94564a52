// script_files.h: loading script files by name through the data lookup, for
// include and for the base library's loadfile and dofile.
#pragma once
#include <lua.hpp>

namespace script_files {
// Loads the script file `name` found by the data lookup (as luaL_loadfile
// does: a first line starting with '#' is skipped, precompiled chunks are
// taken) and pushes the chunk and returns 0, or pushes an error message and
// returns the status. A refused or missing name is LUA_ERRFILE with "cannot
// open <path>: <reason>".
int load(lua_State* L, const char* name);

// Replaces the base library's loadfile and dofile (opened before) with forms
// that take a name through load: no absolute path, no "..", no standard input.
int open(lua_State* L);
}  // namespace script_files
