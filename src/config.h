// config.h: Config.lua, run once in a bare state, and the key bindings it gives.
#pragma once
#include <cstdint>
#include <vector>

namespace config {
struct KeyBinding {
    int32_t key;     // SDL 1.2 key symbol
    uint8_t button;  // button index; 16 and more bind nothing
};

struct KeyName {
    int32_t code;
    const char* name;
};
// The KEY table in code order, ended by {0, nullptr}.
extern const KeyName kKeyNames[];

// Runs Config.lua from the working directory and applies what it sets.
void read_configuration();
void add_key_binding(int32_t key, uint8_t button);
const std::vector<KeyBinding>& key_bindings();
// The screen scale for a window width: width / 640 in its low 8 bits, and 0
// for any width below 640.
uint8_t scale_from_width(int64_t width);
// The scale the last read_configuration gave to the graphics module (for tests).
uint8_t last_screen_scale();
// Forgets every binding (for tests).
void clear_key_bindings();
}  // namespace config
