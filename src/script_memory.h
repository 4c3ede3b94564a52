// The memory of each script state: its own heap, with a ceiling.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace script_memory {
// What a state may hold unless BRINDLEMARK_SCRIPT_MEMORY says otherwise.
constexpr size_t kDefaultCeiling = size_t{1} << 30;

// The ceiling named by the text of BRINDLEMARK_SCRIPT_MEMORY (a whole number
// of MiB, 1 to 1048576), the default when it is null or empty; false when
// the text is not such a number.
bool ceiling_from_text(const char* text, size_t* ceiling);
// The ceiling the environment sets; a text that is no such number is fatal.
size_t configured_ceiling();

// A new state whose allocations come from a heap of its own and fail, as
// the interpreter's "not enough memory" error, past `ceiling` bytes in all.
// Null when not even the state itself can be made.
lua_State* open_state(size_t ceiling);
// Closes a state made by open_state and releases its heap.
void close_state(lua_State* L);
// Bytes the state holds now, as its allocator counts them.
size_t bytes_in_use(lua_State* L);
}  // namespace script_memory
