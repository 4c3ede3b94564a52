// chunk_mutator.h: targeted changes to precompiled chunks for the loader's
// fuzz target. Starting from a real compiled chunk it changes what the
// checker must judge: opcodes, operands, jump targets, call frame bases,
// upvalue captures and the functions' stack sizes and parameter counts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace chunk_mutator {
// Changes one to three things in place (the size stays); false when the
// bytes are not a chunk it can read, which it then leaves alone.
bool mutate(uint8_t* data, size_t size, unsigned seed);
}  // namespace chunk_mutator
