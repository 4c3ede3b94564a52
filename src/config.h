// config.h: Config.lua, run once in a bare state, and the settings it gives.
#pragma once
#include <cstdint>
#include <vector>

#include "input.h"

namespace config {
// What Config.lua sets; the start-up hands each part to the module it is for.
struct Settings {
    uint8_t scale = 1;                            // Render.Resolution: width / 640 (0 below 640)
    bool fullscreen = false;                      // Render.Fullscreen
    bool high_detail = false;                     // Wii.Graphics: pbm.load may use the high-detail folder
    bool high_detail_folder_first = false;        // Wii.Data: file lookups try it before data
    std::vector<input::KeyBinding> key_bindings;  // Keyboard, in the order read
};

struct KeyName {
    int32_t code;
    const char* name;
};
// The KEY table in code order, ended by {0, nullptr}.
extern const KeyName kKeyNames[];

// Runs Config.lua from the working directory and gives what it sets. Any
// error in it is fatal.
Settings read_configuration();
// The screen scale for a window width: width / 640 in its low 8 bits, and 0
// for any width below 640.
uint8_t scale_from_width(int64_t width);
}  // namespace config
