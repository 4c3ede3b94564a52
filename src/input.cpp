#include "input.h"

#include "config.h"

namespace input {
namespace {
uint16_t held_buttons = 0;
uint16_t pressed_buttons = 0;
uint16_t released_buttons = 0;
uint8_t hold_frames[16] = {};

const char* const kButtonNames[16] = {"UP",    "DOWN", "LEFT",  "RIGHT", "JUMP", "SHOOT", "PREVWEAPON", "NEXTWEAPON",
                                      "ITEMS", "MAP",  "CHECK", "OK",    "QUIT", "CHAT",  "LOG",        "SCORE"};
}  // namespace

void key_down(int32_t sym) {
    for (const auto& b : config::key_bindings())
        if (b.key == sym && b.button < 16) {
            uint16_t mask = static_cast<uint16_t>(1u << b.button);
            pressed_buttons |= mask;
            held_buttons |= mask;
        }
}

void key_up(int32_t sym) {
    for (const auto& b : config::key_bindings())
        if (b.key == sym && b.button < 16) {
            uint16_t mask = static_cast<uint16_t>(1u << b.button);
            released_buttons |= mask;
            held_buttons &= static_cast<uint16_t>(~mask);
        }
}

void count_held_frames() {
    for (int b = 0; b < 16; b++)
        if (held_buttons & (1u << b))
            hold_frames[b]++;
}

void publish(lua_State* L) {
    if (!L)
        return;
    lua_getglobal(L, "input");
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, held_buttons);
        lua_setfield(L, -2, "buttons");
        lua_pushinteger(L, pressed_buttons);
        lua_setfield(L, -2, "btn_start");
        lua_pushinteger(L, released_buttons);
        lua_setfield(L, -2, "btn_end");
        lua_createtable(L, 15, 1);
        for (int b = 0; b < 16; b++) {
            lua_pushinteger(L, hold_frames[b]);
            lua_rawseti(L, -2, b);
        }
        lua_setfield(L, -2, "btn_time");
    }
    lua_pop(L, 1);
}

void end_frame() {
    for (int b = 0; b < 16; b++)
        if (released_buttons & (1u << b))
            hold_frames[b] = 0;
    pressed_buttons = 0;
    released_buttons = 0;
}

void open(lua_State* L) {
    lua_newtable(L);
    lua_setglobal(L, "input");
    lua_createtable(L, 0, 16);
    for (int b = 0; b < 16; b++) {
        lua_pushinteger(L, b);
        lua_setfield(L, -2, kButtonNames[b]);
    }
    lua_setglobal(L, "BTN");
}
}  // namespace input
