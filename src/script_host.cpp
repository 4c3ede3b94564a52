#include "script_host.h"

#include "data_search.h"
#include "fatal.h"
#include "input.h"
#include "lib_file.h"
#include "lib_net.h"
#include "lib_pixelmap.h"
#include "lib_screen.h"
#include "lib_sound.h"
#include "lib_surface.h"

namespace script_host {
namespace {
lua_State* client = nullptr;
lua_State* server = nullptr;

int l_include(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (luaL_loadfile(L, data_search::data_search(name)) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        fatal("%s", lua_tostring(L, -1));
    return lua_gettop(L) - 1;
}
}  // namespace

lua_State* open_script_state(Role role) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (role == Role::client)
        input::open(L);
    lib_file::open(L);
    lib_net::open(L, role);
    lua_pushboolean(L, role == Role::client);
    lua_setglobal(L, "CLIENT");
    lua_pushboolean(L, role == Role::server);
    lua_setglobal(L, "SERVER");
    lua_pushcfunction(L, l_include);
    lua_setglobal(L, "include");
    if (role == Role::client) {
        lib_surface::open(L);
        lib_screen::open(L);
        lib_pixelmap::open(L);
        lib_sound::open(L);
    }
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "NetRecv");
    return L;
}

void start_script_states() {
    client = open_script_state(Role::client);
    lua_pushcfunction(client, l_include);
    lua_pushstring(client, "init.lua");
    lua_call(client, 1, 0);
    server = open_script_state(Role::server);
    lua_pushcfunction(server, l_include);
    lua_pushstring(server, "init.lua");
    lua_call(server, 1, 0);
}

void script_frame_step(lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); }
void client_draw() {}

void close_script_states() {
    if (client)
        lua_close(client);
    client = nullptr;
    if (server)
        lua_close(server);
    server = nullptr;
}

lua_State* client_state() { return client; }
lua_State* server_state() { return server; }
}  // namespace script_host
