// noise.h: the random generator behind the noise sound.
#pragma once
#include <cstdint>

namespace noise {
void seed(uint32_t seed);
}
