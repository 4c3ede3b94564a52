#include "script_host.h"

#include <SDL.h>
extern "C" {
#include <lclose.h>
}

#include "collector.h"
#include "fatal.h"
#include "file_io.h"
#include "lib_file.h"
#include "lib_input.h"
#include "lib_net.h"
#include "lib_pixelmap.h"
#include "lib_screen.h"
#include "lib_sound.h"
#include "lib_surface.h"
#include "lua_util.h"
#include "quit_signal.h"
#include "registry_keys.h"
#include "script_files.h"
#include "script_memory.h"

namespace script_host {
namespace {
lua_State* client = nullptr;
lua_State* server = nullptr;

bool is_client(lua_State* L) { return L == client; }
const char* state_name(lua_State* L) { return is_client(L) ? "Client" : "Server"; }

// Every entry into a state from outside its own calls goes through here: a
// state whose sweep may still run on the collector's worker is not touched
// before its collection is finished and the messages sent to it meanwhile
// are in its inbox.
lua_State* entered(lua_State* L) {
    if (L)
        lib_net::deliver_held_messages(L, is_client(L) ? lib_net::Side::client : lib_net::Side::server);
    return L;
}

int l_include(lua_State* L) {
    const char* name = luaL_checklstring(L, 1, nullptr);
    lua_settop(L, 1);  // keeps the name alive; index 1
    lua_pushfstring(L, "%s%s", registry_keys::kIncludePrefix, name);
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    // The process ends here on any load or run error, even inside a
    // protected call of the script, so the error never reaches it.
    int status = script_files::load(L, name);
    if (status == LUA_ERRFILE) {
        // A file's own errors name it; one that cannot be read is a mistake
        // at the include, so the message names where that was.
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    if (status != 0 || lua_util::traced_pcall(L, 0, LUA_MULTRET) != 0)
        fatal("%s", lua_util::error_text(L, -1));
    int results = lua_gettop(L) - 2;
    luaL_checkstack(L, 2, nullptr);  // a chunk may return many values
    lua_pushvalue(L, 2);
    if (results > 0)
        lua_pushvalue(L, 3);
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return results;
}

// t[k] with its metamethods, for lookups that must not raise unprotected.
int l_index(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes table[field] (table at `index`); a raising metamethod is fatal.
void get_field(lua_State* L, int index, const char* field) {
    lua_pushvalue(L, index);
    lua_pushcfunction(L, l_index);
    lua_insert(L, -2);
    lua_pushstring(L, field);
    if (lua_util::traced_pcall(L, 2, 1) != 0)
        fatal("%s: %s", state_name(L), lua_util::error_text(L, -1));
}

// Each callback is marked begun and, when it returns, ended: one that never
// returns was cut short by the game's end (a quit request or an error), and
// the saves it was writing are not put in place.
void call_callback(lua_State* L, int nargs) {
    if (lua_util::traced_pcall(L, nargs, 0) != 0)
        fatal("%s: %s", state_name(L), lua_util::error_text(L, -1));
    file_io::end_callback();
}

// GAME:<method>(extra arguments above it); GAME at `game`, the extra
// arguments on top of the stack, which the call consumes.
void call_method(lua_State* L, int game, const char* method, int extra) {
    file_io::begin_callback();
    get_field(L, game, method);
    lua_pushvalue(L, game);
    if (extra > 0) {
        lua_insert(L, -2 - extra);
        lua_insert(L, -2 - extra);
    }
    call_callback(L, 1 + extra);
}

void run_entry_script(lua_State* L) {
    file_io::begin_callback();
    lua_pushcfunction(L, l_include);
    lua_pushstring(L, "init.lua");
    if (lua_util::traced_pcall(L, 1, 0) != 0)
        fatal("%s", lua_util::error_text(L, -1));
    file_io::end_callback();
    lua_settop(L, 0);
}

// Reads the global GAME, sets the caption from its Title when asked, stores it
// as the registry's "GAME" and calls GAME:Init() when it is a table.
void start_game(lua_State* L, bool take_title) {
    get_field(L, LUA_GLOBALSINDEX, "GAME");
    int game = lua_gettop(L);
    if (take_title && lua_istable(L, game)) {
        get_field(L, game, "Title");
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
            SDL_WM_SetCaption(lua_tostring(L, -1), nullptr);
        lua_pop(L, 1);
    }
    lua_pushvalue(L, game);
    lua_setfield(L, LUA_REGISTRYINDEX, registry_keys::kGame);
    if (lua_istable(L, game))
        call_method(L, game, "Init", 0);
    lua_settop(L, 0);
}

// start_game in a protected call (see frame_step); a non-null argument asks
// for the caption.
int start_game_step(lua_State* L) {
    bool take_title = lua_touserdata(L, 1) != nullptr;
    lua_settop(L, 0);
    start_game(L, take_title);
    return 0;
}

void start_game_protected(lua_State* L, bool take_title) {
    static char ask;
    if (lua_cpcall(L, start_game_step, take_title ? &ask : nullptr) != 0)
        fatal("%s: %s", state_name(L), lua_util::error_text(L, -1));
    lua_settop(L, 0);
}

void set_role_globals(lua_State* L, bool client) {
    lua_pushboolean(L, client);
    lua_setglobal(L, "CLIENT");
    lua_pushboolean(L, !client);
    lua_setglobal(L, "SERVER");
    lua_pushcfunction(L, l_include);
    lua_setglobal(L, "include");
}

int open_client_globals(lua_State* L) {
    set_role_globals(L, true);
    return 0;
}

int open_server_globals(lua_State* L) {
    set_role_globals(L, false);
    return 0;
}

enum Roles : unsigned { kClient = 1, kServer = 2, kBoth = kClient | kServer };

struct LibrarySpec {
    const char* name;  // passed to the opener, as Lua's own linit.c does
    lua_CFunction open;
    unsigned roles;
};

// Which libraries each state opens, in order.
const LibrarySpec kLibraries[] = {
    {"", luaopen_base, kBoth},
    {"", script_files::open, kBoth},  // loadfile and dofile through the data lookup
    {LUA_TABLIBNAME, luaopen_table, kBoth},
    {LUA_STRLIBNAME, luaopen_string, kBoth},
    {LUA_MATHLIBNAME, luaopen_math, kBoth},
    {"input", lib_input::open, kClient},
    {"io", lib_file::open, kBoth},
    {"net", lib_net::open_client, kClient},
    {"net", lib_net::open_server, kServer},
    {"", open_client_globals, kClient},  // CLIENT, SERVER, include
    {"", open_server_globals, kServer},
    {"pbm", lib_surface::open, kClient},
    {"screen", lib_screen::open, kClient},
    {"PixelMap", lib_pixelmap::open, kClient},
    {"snd", lib_sound::open, kClient},
};

// lua_close calls this after each finaliser that raised an error while the
// state closes (the error value at index 1), then runs the rest. fatal
// reports only the first error of the game's end (the unwinding of one comes
// back here too) and unwinds back into the closing, which goes on.
int report_close_error(lua_State* L, const char* name) { fatal("%s: %s", name, lua_util::error_text(L, 1)); }

int report_client_close_error(lua_State* L) { return report_close_error(L, "Client"); }
int report_server_close_error(lua_State* L) { return report_close_error(L, "Server"); }
}  // namespace

lua_State* open_script_state(Role role) {
    lua_State* L = script_memory::open_state(script_memory::configured_ceiling());
    if (!L)
        fatal("%s", "Not enough memory for a script state");
    lua_atcloseerror(L, role == Role::client ? report_client_close_error : report_server_close_error);
    open_libraries(L, role);
    quit_signal::watch(L);
    return L;
}

void open_libraries(lua_State* L, Role role) {
    const unsigned mask = role == Role::client ? kClient : kServer;
    for (const LibrarySpec& lib : kLibraries) {
        if (!(lib.roles & mask))
            continue;
        lua_pushcfunction(L, lib.open);
        lua_pushstring(L, lib.name);
        lua_call(L, 1, 0);
    }
}

// A fatal error in a finaliser unwinds into the closing, which goes on.
void close_script_state(lua_State* L) {
    // The resizing that ends a collection could fail only for want of
    // memory, which the closing gives back at once; messages still held for
    // the state go with its inbox.
    if (collector::finish(L) != 0)
        lua_pop(L, 1);
    lib_net::drop_held_messages(L);
    quit_signal::unwatch(L);
    fatal_closing_state(L);
    script_memory::close_state(L);
    fatal_closing_state(nullptr);
}

void start_script_states() {
    client = open_script_state(Role::client);
    run_entry_script(client);
    start_game_protected(client, true);
    server = open_script_state(Role::server);
    lib_net::set_peer(client, server);
    lib_net::set_peer(server, client);
    lib_net::deliver_held(client, server);
    run_entry_script(server);
    start_game_protected(server, false);
}

namespace {
// The frame step inside one protected call: a finaliser may run, and raise,
// at any allocation and in the closing collection, outside every callback.
int frame_step(lua_State* L) {
    int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kGame);
    int game = lua_gettop(L);
    if (lua_istable(L, game)) {
        lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kNetInbox);
        int queue = lua_gettop(L);
        int n = static_cast<int>(lua_objlen(L, queue));
        if (n > 0) {
            get_field(L, game, "NetRecv");
            int handler = lua_gettop(L);
            for (int i = 1; i <= n; i++) {
                file_io::begin_callback();
                lua_pushvalue(L, handler);
                lua_pushvalue(L, game);
                lua_rawgeti(L, queue, i);
                int args = 2;
                if (!is_client(L)) {
                    int entry = lua_gettop(L);
                    get_field(L, entry, "uid");
                    get_field(L, entry, "msg");
                    lua_remove(L, entry);
                    args = 3;
                }
                call_callback(L, args);
            }
        }
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, registry_keys::kNetInbox);
        call_method(L, game, "Think", 0);
    }
    lua_settop(L, base);
    collector::collect(L);
    return 0;
}

int draw(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kGame);
    int game = lua_gettop(L);
    if (lua_istable(L, game)) {
        lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kScreen);
        call_method(L, game, "Draw", 1);
    }
    return 0;
}

void run_protected(lua_State* L, lua_CFunction step) {
    if (lua_cpcall(L, step, nullptr) != 0)
        fatal("%s: %s", state_name(L), lua_util::error_text(L, -1));
}
}  // namespace

void script_frame_step(lua_State* L) {
    if (entered(L)) {
        run_protected(L, frame_step);
        collector::hand_over(L);
    }
}

void client_draw() {
    if (entered(client))
        run_protected(client, draw);
}

void close_script_states() {
    // No sweep may run on in a state that closes.
    collector::stop();
    file_io::abandon_unfinished_callback();
    // Forgotten before closing, so a finaliser that reaches for a state finds none.
    if (lua_State* L = client) {
        client = nullptr;
        if (server)
            lib_net::set_peer(server, nullptr);
        close_script_state(L);
    }
    if (lua_State* L = server) {
        server = nullptr;
        close_script_state(L);
    }
}

lua_State* client_state() { return entered(client); }
lua_State* server_state() { return entered(server); }
}  // namespace script_host
