#include "lib_input.h"

#include "fatal.h"
#include "input.h"
#include "lua_util.h"

namespace lib_input {
namespace {
int publish(lua_State* L) {
    lua_getglobal(L, "input");
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, input::held_buttons());
        lua_setfield(L, -2, "buttons");
        lua_pushinteger(L, input::pressed_buttons());
        lua_setfield(L, -2, "btn_start");
        lua_pushinteger(L, input::released_buttons());
        lua_setfield(L, -2, "btn_end");
        lua_createtable(L, input::kButtonCount - 1, 1);
        for (int b = 0; b < input::kButtonCount; b++) {
            lua_pushinteger(L, input::hold_frames(b));
            lua_rawseti(L, -2, b);
        }
        lua_setfield(L, -2, "btn_time");
    }
    lua_pop(L, 1);
    return 0;
}
}  // namespace

void publish_input(lua_State* L) {
    if (!L)
        return;
    // A script may give `input` or the globals a metatable whose handlers raise.
    if (lua_cpcall(L, publish, nullptr) != 0)
        fatal("Client: %s", lua_util::error_text(L, -1));
}

int open(lua_State* L) {
    lua_newtable(L);
    lua_setglobal(L, "input");
    set_button_table(L);
    return 0;
}

void set_button_table(lua_State* L) {
    // A new table filled in index order: pairs() walks BTN in this order.
    lua_newtable(L);
    for (int b = 0; b < input::kButtonCount; b++) {
        lua_pushinteger(L, b);
        lua_setfield(L, -2, input::kButtonNames[b]);
    }
    lua_setglobal(L, "BTN");
}
}  // namespace lib_input
