// script_host.h: the client and server script states and the GAME callbacks.
#pragma once
#include <lua.hpp>

namespace script_host {
enum class Role { client, server };

lua_State* open_script_state(Role role);
void start_script_states();
void script_frame_step(lua_State* L);
void client_draw();
void close_script_states();
lua_State* client_state();  // nullptr until created, and after closing
lua_State* server_state();
}  // namespace script_host
