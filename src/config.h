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
// Forgets every binding (for tests).
void clear_key_bindings();
}  // namespace config
