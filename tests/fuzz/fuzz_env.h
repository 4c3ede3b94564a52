// fuzz_env.h: the sandbox both fuzz targets run chunks in. A state whose
// allocator refuses to grow past a cap, the libraries the game's states
// open (without file access or printing), and an instruction budget.
#pragma once
#include <cstddef>

struct lua_State;

namespace fuzz_env {
// Null when the state could not be made (never under the cap).
lua_State* open_state(size_t memory_cap);
// Calls the function on top of the stack in protected mode, stopping it
// with an ordinary error once it has run `budget` instructions. Pops it.
void run_budgeted(lua_State* L, long budget);
// Checks the heap's consistency (aborting when it is broken), then closes.
void close_state(lua_State* L);
}  // namespace fuzz_env
