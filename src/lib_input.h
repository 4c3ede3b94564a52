// lib_input.h: the client globals `input` and `BTN`, the script binding of
// the input module.
#pragma once
#include <lua.hpp>

namespace lib_input {
// Sets input.buttons, btn_start, btn_end and btn_time when the global `input`
// is a table; an error raised on the way (a metamethod) is fatal.
void publish_input(lua_State* client);
// Creates the client globals `input` (empty) and `BTN`.
int open(lua_State* client);
// Creates the global `BTN`, each button name with its index, set from index
// 0 to 15 into a new table; the client and the configuration state share it.
void set_button_table(lua_State* L);
}  // namespace lib_input
