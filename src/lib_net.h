// lib_net.h: `net` and `NET`, the in-memory channel between the two states.
#pragma once
#include <cstddef>
#include <lua.hpp>

#include "script_host.h"

namespace lib_net {
void open(lua_State* L, script_host::Role role);
// Appends one message to the recipient's queue.
void net_deliver(lua_State* recipient, script_host::Role recipient_role, const char* bytes, size_t length);
}  // namespace lib_net
