// lib_net.h: `net` and `NET`, the in-memory channel between the two states.
#pragma once
#include <cstddef>
#include <lua.hpp>

#include "script_host.h"

namespace lib_net {
// Sets the globals `net` (offline, send bound to `role`) and `NET`.
void open(lua_State* L, script_host::Role role);
// Appends one message to the recipient's queue: {uid = 0, msg = ...} for the
// server, the string itself for the client.
void net_deliver(lua_State* recipient, script_host::Role recipient_role, const char* bytes, size_t length);
// Messages the client sends before the server state exists are held in the
// client; this moves them, in order, into the new server's queue.
void deliver_held(lua_State* client, lua_State* server);
}  // namespace lib_net
