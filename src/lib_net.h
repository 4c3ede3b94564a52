// lib_net.h: `net` and `NET`, the in-memory channel between the two states.
#pragma once
#include <cstddef>
#include <lua.hpp>

namespace lib_net {
// Set the globals `net` (offline, send) and `NET`, and an empty inbox. The
// client's send(msg) goes to the server, the server's send(uid, msg) to the
// client; both reach the other state through its peer link.
int open_client(lua_State* L);
int open_server(lua_State* L);

// Links the state `L` to the other one, `peer` (nullptr: none). The host sets
// it when both exist and clears it before closing either; a client without
// a peer holds what it sends.
void set_peer(lua_State* L, lua_State* peer);

enum class Side { client, server };
// Appends one message to the recipient's inbox: {uid = 0, msg = ...} for the
// server, the string itself for the client. While the recipient's sweep is
// still running the message is held instead, and so are all later ones to it
// until deliver_held_messages.
void net_deliver(lua_State* recipient, Side recipient_side, const char* bytes, size_t length);
// Ends the recipient's collection, if pending, and delivers the messages held
// for it, in order. The host runs this before it enters a state.
void deliver_held_messages(lua_State* recipient, Side recipient_side);
// Drops the messages held for a state that closes (as its inbox is dropped).
void drop_held_messages(lua_State* recipient);
// Messages the client sends before the server state exists are held in the
// client; this moves them, in order, into the new server's inbox.
void deliver_held(lua_State* client, lua_State* server);
}  // namespace lib_net
