// lua_util.h: the one way every script object type gets its metatable, and
// small helpers shared by the bindings.
#pragma once
#include <cstdint>
#include <lua.hpp>

namespace lua_util {
// Registers the metatable `name` in the registry: a new table whose
// `__index` is itself, then `methods` (a luaL_Reg list ending in {nullptr,
// nullptr}, `__gc` first where the type has one) set in their order, which is
// the order pairs() walks them in. Leaves the stack as it was.
void register_type(lua_State* L, const char* name, const luaL_Reg* methods);

// Pushes a new full userdata holding `pointer` with the metatable `name`.
void push_object(lua_State* L, const char* name, void* pointer);

// The pointer held by the object at `index` of type `name` (raises the usual
// bad-argument error for another type); nullptr once `__gc` has cleared it.
void* check_object(lua_State* L, int index, const char* name);

// Gives the object at `index` (pushed with nullptr, before the resource it
// owns was made, so that a memory error cannot lose that resource) its pointer.
void set_object(lua_State* L, int index, void* pointer);

// Clears the pointer held by the object at `index` (for `__gc`).
void clear_object(lua_State* L, int index);

// The integer a number converts to as an integer argument, the rule that
// lua_tointeger follows: the nearest integer, ties to even (2.5 gives 2, 3.5
// gives 4, -2.7 gives -3). A number whose nearest integer lies outside the
// range of int64_t, or NaN, gives 0 with *in_range false.
int64_t nearest_int64(lua_Number n, bool* in_range);

// The integer argument at `index`, converted by nearest_int64; raises
// luaL_checkinteger's argument error for a value that is not a number.
int64_t check_int64(lua_State* L, int index, bool* in_range);

// As check_int64, but `fallback` (in range) for an absent or nil argument.
int64_t opt_int64(lua_State* L, int index, int64_t fallback, bool* in_range);

// The low 32 bits of check_int64's result (0 out of range): flags, colours
// and the words the file library writes.
uint32_t check_uint32(lua_State* L, int index);

// The error value at `index` as text, for fatal; never nullptr.
const char* error_text(lua_State* L, int index);

// lua_pcall with a message handler that keeps the stack traceback of the
// error. On an error the traceback goes to standard error (for the fatal
// report that follows, whose message is the last line; not once fatal has
// reported an error, after which it reports no other) and the error value,
// unchanged, is left on the stack as lua_pcall leaves it.
int traced_pcall(lua_State* L, int nargs, int nresults);
}  // namespace lua_util
