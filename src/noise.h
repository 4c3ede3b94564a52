// noise.h: the random generator behind the noise sound, an additive generator
// of 55 words seeded once at start-up. Nothing else draws from it.
#pragma once
#include <cstdint>

namespace noise {
void seed(uint32_t seed);
// The next fraction r, 0 <= r < 1, a multiple of 2^-24.
double random();
// The two state indices (they always differ by 20 modulo 55).
int noise_j();
int noise_k();
}  // namespace noise
