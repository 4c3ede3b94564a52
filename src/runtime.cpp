#include "runtime.h"

uint8_t runtime_flags = 0;
