// input.h: the sixteen logical buttons, fed by key events, published to the
// client state once a frame.
#pragma once
#include <cstdint>
#include <lua.hpp>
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
// Sets input.buttons, btn_start, btn_end and btn_time when the global `input`
// is a table; an error raised on the way (a metamethod) is fatal.
void publish_input(lua_State* client);
void end_input_frame();
// Creates the client globals `input` (empty) and `BTN`.
int open(lua_State* client);
// Creates the global `BTN`, each button name with its index, set from index
// 0 to 15 into a new table; the client and the configuration state share it.
void set_button_table(lua_State* L);
// Puts the masks and counters back to their start (for tests).
void reset();

uint16_t held_buttons();
uint16_t pressed_buttons();
uint16_t released_buttons();
uint8_t hold_frames(int button);
}  // namespace input
