#include "lib_net.h"

#include "lua_util.h"

namespace lib_net {
namespace {
const char kHeldKey[] = "NetHeld";

// Appends the string at the top of L to the list in L's registry under `key`
// and pops it.
void append_to_registry_list(lua_State* L, const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    lua_insert(L, -2);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2) + 1));
    lua_pop(L, 1);
}

int l_send(lua_State* L) {
    auto role = static_cast<script_host::Role>(lua_tointeger(L, lua_upvalueindex(1)));
    size_t length;
    if (role == script_host::Role::client) {
        const char* msg = luaL_checklstring(L, 1, &length);
        if (length == 0)
            return 0;
        lua_State* server = script_host::server_state();
        if (server) {
            net_deliver(server, script_host::Role::server, msg, length);
        } else {
            lua_settop(L, 1);
            append_to_registry_list(L, kHeldKey);
        }
        return 0;
    }
    bool in_range;
    int64_t uid = lua_util::check_int64(L, 1, &in_range);
    const char* msg = luaL_checklstring(L, 2, &length);
    lua_State* client = script_host::client_state();
    if (length == 0 || !in_range || uid != 0 || !client)
        return 0;
    net_deliver(client, script_host::Role::client, msg, length);
    return 0;
}
}  // namespace

void open(lua_State* L, script_host::Role role) {
    lua_createtable(L, 0, 2);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "offline");
    lua_pushinteger(L, static_cast<lua_Integer>(role));
    lua_pushcclosure(L, l_send, 1);
    lua_setfield(L, -2, "send");
    lua_setglobal(L, "net");
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "GUARANTEED");
    lua_pushinteger(L, 2);
    lua_setfield(L, -2, "ORDERED");
    lua_setglobal(L, "NET");
}

void net_deliver(lua_State* recipient, script_host::Role recipient_role, const char* bytes, size_t length) {
    if (recipient_role == script_host::Role::server) {
        lua_createtable(recipient, 0, 2);
        lua_pushinteger(recipient, 0);
        lua_setfield(recipient, -2, "uid");
        lua_pushlstring(recipient, bytes, length);
        lua_setfield(recipient, -2, "msg");
    } else {
        lua_pushlstring(recipient, bytes, length);
    }
    append_to_registry_list(recipient, "NetRecv");
}

void deliver_held(lua_State* client, lua_State* server) {
    lua_getfield(client, LUA_REGISTRYINDEX, kHeldKey);
    if (lua_istable(client, -1)) {
        int n = static_cast<int>(lua_objlen(client, -1));
        for (int i = 1; i <= n; i++) {
            lua_rawgeti(client, -1, i);
            size_t length;
            const char* msg = lua_tolstring(client, -1, &length);
            net_deliver(server, script_host::Role::server, msg, length);
            lua_pop(client, 1);
        }
    }
    lua_pop(client, 1);
    lua_pushnil(client);
    lua_setfield(client, LUA_REGISTRYINDEX, kHeldKey);
}
}  // namespace lib_net
