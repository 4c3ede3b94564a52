// Loads arbitrary bytes as a precompiled chunk and runs whatever the checker
// lets through, under an instruction budget and a memory cap. Any crash,
// sanitizer report, failed interpreter assertion or inconsistent heap is a
// hole in the loader, the checker or the machine. Half of the mutations are
// targeted changes to the instructions of a real compiled chunk (the seeds
// are string.dump of the language tests), half libFuzzer's byte mutations.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "chunk_mutator.h"
#include "fuzz_env.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    if ((seed & 1) == 0 && chunk_mutator::mutate(data, size, seed >> 1))
        return size;
    return LLVMFuzzerMutate(data, size, max_size);
}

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
