// input.h: the sixteen logical buttons, fed by key events, published to the
// client state once a frame.
#pragma once
#include <cstdint>
#include <lua.hpp>

namespace input {
void key_down(int32_t sym);
void key_up(int32_t sym);
void count_held_frames();
void publish(lua_State* client);
void end_frame();
// Creates the client globals `input` (empty) and `BTN`.
void open(lua_State* client);
}  // namespace input
