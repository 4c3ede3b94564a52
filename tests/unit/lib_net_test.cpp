/*
 * Runs pairs of client and server Lua states through net.send and compares the registry lists
 * where messages end up: an inbox in the receiver, or a held list in a sender that has no peer
 * yet. The states reach each other only after set_peer has been called on both, once per
 * direction. While a receiver's garbage sweep is handed over, messages for it wait outside the
 * state until deliver_held_messages or its closing.
 */
#include "lib_net.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "collector.h"
#include "fixture.h"
#include "registry_keys.h"

namespace {
using script_host::Role;

// The registry list `key` of `L` as "a|b|..." (tables as uid:msg), "none" when absent.
std::string registry_list(lua_State* L, const char* key) {
    // An empty list gives "" and a missing one "none", so the tests can tell a drained list from a
    // removed one.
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
            // Both fields are stack copies, so lua_tostring turning a numeric uid into a string
            // leaves the stored message unchanged.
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
    // The server names a client index first; the client's send takes only the message.
    ASSERT_EQ(server.run("net.send(0, 'lost')"), "");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetHeld), "early|soon|");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "");

    lib_net::set_peer(client.L, server.L);
    lib_net::set_peer(server.L, client.L);
    lib_net::deliver_held(client.L, server.L);
    // Delivery removes the held list altogether instead of leaving it empty.
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetHeld), "none");
    ASSERT_EQ(client.run("net.send('up')"), "");
    // Only 'down' arrives: index 1 matches no client, and empty messages are dropped in both
    // directions.
    ASSERT_EQ(server.run("net.send(0, 'down') net.send(1, 'not a client') net.send(0, '')"), "");
    EXPECT_EQ(registry_list(server.L, registry_keys::kNetInbox), "0:early|0:soon|0:up|");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "down|");

    // Cleared before the client closes: the server's sends go nowhere again.
    lib_net::set_peer(server.L, nullptr);
    ASSERT_EQ(server.run("net.send(0, 'after')"), "");
    EXPECT_EQ(registry_list(client.L, registry_keys::kNetInbox), "down|");
}

// Has the lua_CFunction shape so that lua_cpcall can run it and return a Lua error as a status.
int collect_step(lua_State* L) {
    collector::collect(L);
    return 0;
}

TEST(Net, SendsToAStateWhoseSweepRunsAreHeldUntilItIsEntered) {
    fixture::ScriptState client(Role::client), server(Role::server);
    lib_net::set_peer(client.L, server.L);
    lib_net::set_peer(server.L, client.L);
    // A million dead tables make the sweep long enough to be still running, usually, when the
    // client sends.
    ASSERT_EQ(server.run("keep = {} for i = 1, 1000000 do keep[i] = { i } end keep = nil"), "");
    ASSERT_EQ(lua_cpcall(server.L, collect_step, nullptr), 0);
    collector::hand_over(server.L);
    if (!collector::sweeping(server.L))
        GTEST_SKIP() << "the sweep ended before the client sent";
    ASSERT_EQ(client.run("net.send('one') net.send('two') net.send(42)"), "");
    while (collector::sweeping(server.L))
        SDL_Delay(1);
    // Swept, not yet finished: later messages still queue behind the held ones.
    ASSERT_EQ(client.run("net.send('four')"), "");
    // Checked before registry_list reads the server, as that read would itself enter the state.
    EXPECT_TRUE(collector::pending(server.L)) << "a send entered the state";
    lib_net::deliver_held_messages(server.L, lib_net::Side::server);
    EXPECT_FALSE(collector::pending(server.L));
    EXPECT_EQ(registry_list(server.L, registry_keys::kNetInbox), "0:one|0:two|0:42|0:four|");
    // With nothing pending, a send reaches the inbox directly, without another delivery call.
    ASSERT_EQ(client.run("net.send('five')"), "");
    EXPECT_EQ(registry_list(server.L, registry_keys::kNetInbox), "0:one|0:two|0:42|0:four|0:five|");
}

TEST(Net, MessagesHeldForAClosingStateAreDropped) {
    fixture::ScriptState client(Role::client);
    // Opened without the fixture because the test closes this state itself, while the client is
    // still open.
    lua_State* server = script_host::open_script_state(Role::server);
    lib_net::set_peer(client.L, server);
    ASSERT_EQ(fixture::run(server, "keep = {} for i = 1, 1000000 do keep[i] = { i } end keep = nil"), "");
    ASSERT_EQ(lua_cpcall(server, collect_step, nullptr), 0);
    collector::hand_over(server);
    bool held = collector::sweeping(server);
    ASSERT_EQ(client.run("net.send('never read')"), "");
    lib_net::set_peer(client.L, nullptr);
    script_host::close_script_state(server);  // with AddressSanitizer: nothing leaks
    EXPECT_FALSE(collector::pending(server));
    // GTEST_SKIP returns from the test, so it comes last and the state is closed either way.
    if (!held)
        GTEST_SKIP() << "the sweep ended before the client sent";
}
}  // namespace
