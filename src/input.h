// input.h: the sixteen logical buttons, fed by key events and counted once a
// frame (lib_input.h publishes them to the client state).
#pragma once
#include <cstdint>
#include <vector>

namespace input {
constexpr int kButtonCount = 16;
extern const char* const kButtonNames[kButtonCount];  // BTN, in index order

struct KeyBinding {
    int32_t key;     // SDL 1.2 key symbol
    uint8_t button;  // button index; 16 and more bind nothing
};
// The keys that press each button, as the configuration gives them.
void set_key_bindings(std::vector<KeyBinding> bindings);

void button_key_down(int32_t sym);
void button_key_up(int32_t sym);
void count_held_frames();
void end_input_frame();
// Puts the masks and counters back to their start (for tests).
void reset();

uint16_t held_buttons();
uint16_t pressed_buttons();
uint16_t released_buttons();
uint8_t hold_frames(int button);
}  // namespace input
