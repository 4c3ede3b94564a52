#include "lib_net.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "registry_keys.h"

namespace {
using script_host::Role;

// The registry list `key` of `L` as "a|b|..." (tables as uid:msg), "none" when absent.
std::string registry_list(lua_State* L, const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return "none";
    }
    std::string out;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); i++) {
        lua_rawgeti(L, -1, i);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "uid");
            lua_getfield(L, -2, "msg");
            out += std::string(lua_tostring(L, -2)) + ":" + lua_tostring(L, -1);
            lua_pop(L, 2);
        } else {
            out += lua_tostring(L, -1);
        }
        out += "|";
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
}

TEST(Net, SendReachesThePeerTheHostLinked) {
    fixture::ScriptState client(Role::client), server(Role::server);
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "");
    EXPECT_EQ(registry_list(server.L, registry_keys::kNetInbox), "");

    // No peer yet: the client holds what it sends, the server's go nowhere.
    ASSERT_EQ(client.run("net.send('early') net.send('') net.send('soon')"), "");
    ASSERT_EQ(server.run("net.send(0, 'lost')"), "");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetHeld), "early|soon|");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "");

    lib_net::set_peer(client.L, server.L);
    lib_net::set_peer(server.L, client.L);
    lib_net::deliver_held(client.L, server.L);
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetHeld), "none");
    ASSERT_EQ(client.run("net.send('up')"), "");
    ASSERT_EQ(server.run("net.send(0, 'down') net.send(1, 'not a client') net.send(0, '')"), "");
    EXPECT_EQ(registry_list(server.L, registry_keys::kNetInbox), "0:early|0:soon|0:up|");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "down|");

    // Cleared before the client closes: the server's sends go nowhere again.
    lib_net::set_peer(server.L, nullptr);
    ASSERT_EQ(server.run("net.send(0, 'after')"), "");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "down|");
}
}  // namespace
