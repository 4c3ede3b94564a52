// Loads arbitrary bytes as a precompiled chunk and runs whatever the checker
// lets through, under an instruction budget and a memory cap. Any crash or
// sanitizer report is a hole in the loader, the checker or the machine.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] != 0x1B)
        return 0;  // source text is the other target's
    lua_State* L = fuzz_env::open_state(2u << 20);
    if (L == nullptr)
        return 0;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
        fuzz_env::run_budgeted(L, 5000);
    fuzz_env::close_state(L);
    return 0;
}
