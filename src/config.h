// config.h: Config.lua, run once in a bare state, and the key bindings it gives.
#pragma once
#include <cstdint>
#include <vector>

namespace config {
struct KeyBinding {
    int32_t key;
    uint8_t button;
};
void read_configuration();
void add_key_binding(int32_t key, uint8_t button);
const std::vector<KeyBinding>& key_bindings();
}  // namespace config
