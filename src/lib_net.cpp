#include "lib_net.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "collector.h"
#include "fatal.h"
#include "lua_util.h"
#include "registry_keys.h"

namespace lib_net {
namespace {
using registry_keys::kNetHeld;
using registry_keys::kNetInbox;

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

lua_State* peer_of(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kNetPeer);
    auto peer = static_cast<lua_State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return peer;
}

int l_client_send(lua_State* L) {
    size_t length;
    const char* msg = luaL_checklstring(L, 1, &length);
    if (length == 0)
        return 0;
    if (lua_State* server = peer_of(L)) {
        net_deliver(server, Side::server, msg, length);
    } else {
        lua_settop(L, 1);
        append_to_registry_list(L, kNetHeld);
    }
    return 0;
}

int l_server_send(lua_State* L) {
    size_t length;
    bool in_range;
    int64_t uid = lua_util::check_int64(L, 1, &in_range);
    const char* msg = luaL_checklstring(L, 2, &length);
    lua_State* client = peer_of(L);
    if (length == 0 || !in_range || uid != 0 || !client)
        return 0;
    net_deliver(client, Side::client, msg, length);
    return 0;
}

void open_net(lua_State* L, lua_CFunction send) {
    lua_createtable(L, 0, 2);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "offline");
    lua_pushcfunction(L, send);
    lua_setfield(L, -2, "send");
    lua_setglobal(L, "net");
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "GUARANTEED");
    lua_pushinteger(L, 2);
    lua_setfield(L, -2, "ORDERED");
    lua_setglobal(L, "NET");
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kNetInbox);
}
}  // namespace

int open_client(lua_State* L) {
    open_net(L, l_client_send);
    return 0;
}

int open_server(lua_State* L) {
    open_net(L, l_server_send);
    return 0;
}

void set_peer(lua_State* L, lua_State* peer) {
    if (peer)
        lua_pushlightuserdata(L, peer);
    else
        lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, registry_keys::kNetPeer);
}

namespace {
struct Delivery {
    Side side;
    const char* bytes;
    size_t length;
};

int deliver(lua_State* L) {
    const auto* d = static_cast<const Delivery*>(lua_touserdata(L, 1));
    if (d->side == Side::server) {
        lua_createtable(L, 0, 2);
        lua_pushinteger(L, 0);
        lua_setfield(L, -2, "uid");
        lua_pushlstring(L, d->bytes, d->length);
        lua_setfield(L, -2, "msg");
    } else {
        lua_pushlstring(L, d->bytes, d->length);
    }
    append_to_registry_list(L, kNetInbox);
    return 0;
}

const char* name_of(Side side) { return side == Side::server ? "Server" : "Client"; }

// In a protected call of the recipient: its allocations may run its
// finalisers, in the middle of the sender's call, and they may raise.
void deliver_now(lua_State* recipient, Side recipient_side, const char* bytes, size_t length) {
    Delivery delivery{recipient_side, bytes, length};
    if (lua_cpcall(recipient, deliver, &delivery) != 0)
        fatal("%s: %s", name_of(recipient_side), lua_util::error_text(recipient, -1));
}

// Messages sent to a state while its sweep ran, in the order sent; the bytes
// follow each header. Plain memory: a send that raises may skip any frame.
struct HeldMessage {
    HeldMessage* next;
    lua_State* recipient;
    size_t length;
};
HeldMessage* held_first = nullptr;
HeldMessage** held_end = &held_first;
// Taken off the list while delivered, still reachable if that ends the game.
HeldMessage* in_delivery = nullptr;

const char* bytes_of(const HeldMessage* m) { return reinterpret_cast<const char*>(m + 1); }

bool is_held_for(lua_State* recipient) {
    for (const HeldMessage* m = held_first; m; m = m->next)
        if (m->recipient == recipient)
            return true;
    return false;
}

// False when there is no memory to hold it.
bool hold(lua_State* recipient, const char* bytes, size_t length) {
    if (length > SIZE_MAX - sizeof(HeldMessage))
        return false;
    auto* m = static_cast<HeldMessage*>(std::malloc(sizeof(HeldMessage) + length));
    if (!m)
        return false;
    m->next = nullptr;
    m->recipient = recipient;
    m->length = length;
    std::memcpy(m + 1, bytes, length);
    *held_end = m;
    held_end = &m->next;
    return true;
}

// Takes *link off the list and gives it.
HeldMessage* unlink(HeldMessage** link) {
    HeldMessage* m = *link;
    *link = m->next;
    if (held_end == &m->next)
        held_end = link;
    return m;
}
}  // namespace

// The sweep runs on while the sender goes on; what it sends meanwhile
// reaches the recipient, in order, before anything else enters it.
void net_deliver(lua_State* recipient, Side recipient_side, const char* bytes, size_t length) {
    if ((collector::sweeping(recipient) || is_held_for(recipient)) && hold(recipient, bytes, length))
        return;
    deliver_held_messages(recipient, recipient_side);
    deliver_now(recipient, recipient_side, bytes, length);
}

void deliver_held_messages(lua_State* recipient, Side recipient_side) {
    if (collector::finish(recipient) != 0)
        fatal("%s: %s", name_of(recipient_side), lua_util::error_text(recipient, -1));
    for (HeldMessage** link = &held_first; *link;) {
        if ((*link)->recipient != recipient) {
            link = &(*link)->next;
            continue;
        }
        // The delivery may hold or deliver further messages; the list is
        // walked afresh from this link.
        HeldMessage* m = unlink(link);
        m->next = in_delivery;
        in_delivery = m;
        deliver_now(recipient, recipient_side, bytes_of(m), m->length);
        in_delivery = m->next;
        std::free(m);
    }
}

void drop_held_messages(lua_State* recipient) {
    for (HeldMessage** link = &held_first; *link;) {
        if ((*link)->recipient == recipient)
            std::free(unlink(link));
        else
            link = &(*link)->next;
    }
}

void deliver_held(lua_State* client, lua_State* server) {
    lua_getfield(client, LUA_REGISTRYINDEX, kNetHeld);
    if (lua_istable(client, -1)) {
        int n = static_cast<int>(lua_objlen(client, -1));
        for (int i = 1; i <= n; i++) {
            lua_rawgeti(client, -1, i);
            size_t length;
            const char* msg = lua_tolstring(client, -1, &length);
            net_deliver(server, Side::server, msg, length);
            lua_pop(client, 1);
        }
    }
    lua_pop(client, 1);
    lua_pushnil(client);
    lua_setfield(client, LUA_REGISTRYINDEX, kNetHeld);
}
}  // namespace lib_net
