#include "noise.h"

namespace noise {
void seed(uint32_t) {}
}
