// lua_util.h: the one way every script object type gets its metatable, and
// small helpers shared by the bindings.
#pragma once
#include <cstdint>
#include <lua.hpp>

namespace lua_util {
// Registers the metatable `name` in the registry with `methods` (a
// luaL_Reg list ending in {nullptr, nullptr}), `__gc` and `__index` = itself.
// Leaves the stack as it was.
void register_type(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction gc);

// Pushes a new full userdata holding `pointer` with the metatable `name`.
void push_object(lua_State* L, const char* name, void* pointer);

// The pointer held by the object at `index` of type `name` (raises the usual
// bad-argument error for another type); nullptr once `__gc` has cleared it.
void* check_object(lua_State* L, int index, const char* name);

// Clears the pointer held by the object at `index` (for `__gc`).
void clear_object(lua_State* L, int index);

// luaL_checkinteger without its undefined cast: raises the same argument
// error for a non-number; a number is truncated toward zero, and one outside
// the range of int64_t (or NaN) gives 0 with *in_range false.
int64_t check_int64(lua_State* L, int index, bool* in_range);

// The error value at `index` as text, for fatal; never nullptr.
const char* error_text(lua_State* L, int index);

// lua_pcall with a message handler that keeps the stack traceback of the
// error. On an error the traceback goes to standard error (for the fatal
// report that follows, whose message is the last line) and the error value,
// unchanged, is left on the stack as lua_pcall leaves it.
int traced_pcall(lua_State* L, int nargs, int nresults);
}  // namespace lua_util
