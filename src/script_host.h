// script_host.h: the client and server script states and the GAME callbacks.
#pragma once
#include <lua.hpp>

namespace script_host {
enum class Role { client, server };

// A new state with the libraries of its role, opened in the order the one
// library table gives; every test fixture builds its states this way too.
lua_State* open_script_state(Role role);
// Opens the libraries of `role` into a new state made some other way.
void open_libraries(lua_State* L, Role role);
// Closes a state made by open_script_state.
void close_script_state(lua_State* L);
// Creates the client state, runs init.lua, takes GAME.Title as the caption
// and runs GAME:Init(); then the same (without the caption) for the server.
void start_script_states();
// Delivers the queued messages to GAME:NetRecv, calls GAME:Think() and runs
// a full collection, whose sweep may go on on the collector's worker until
// the state is entered next.
void script_frame_step(lua_State* L);
// GAME:Draw(screen) in the client state.
void client_draw();
// Closes the client state, then the server state, and forgets both.
void close_script_states();
// nullptr until created, and after closing; its collection finished, so
// that the caller may enter it.
lua_State* client_state();
lua_State* server_state();
}  // namespace script_host
