#include "input.h"

#include "fatal.h"
#include "lua_util.h"

#include <utility>

namespace input {
const char* const kButtonNames[kButtonCount] = {"UP",         "DOWN",       "LEFT",  "RIGHT", "JUMP",  "SHOOT",
                                                "PREVWEAPON", "NEXTWEAPON", "ITEMS", "MAP",   "CHECK", "OK",
                                                "QUIT",       "CHAT",       "LOG",   "SCORE"};

namespace {
std::vector<KeyBinding> key_bindings;
uint16_t held = 0;
uint16_t pressed = 0;
uint16_t released = 0;
uint8_t hold_count[kButtonCount] = {};

// Bindings to indices of 16 and more are kept but change no mask.
uint16_t button_mask(uint8_t button) { return button < kButtonCount ? static_cast<uint16_t>(1u << button) : 0; }

int publish(lua_State* L) {
    lua_getglobal(L, "input");
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, held);
        lua_setfield(L, -2, "buttons");
        lua_pushinteger(L, pressed);
        lua_setfield(L, -2, "btn_start");
        lua_pushinteger(L, released);
        lua_setfield(L, -2, "btn_end");
        lua_createtable(L, kButtonCount - 1, 1);
        for (int b = 0; b < kButtonCount; b++) {
            lua_pushinteger(L, hold_count[b]);
            lua_rawseti(L, -2, b);
        }
        lua_setfield(L, -2, "btn_time");
    }
    lua_pop(L, 1);
    return 0;
}
}  // namespace

void set_key_bindings(std::vector<KeyBinding> bindings) { key_bindings = std::move(bindings); }

void button_key_down(int32_t sym) {
    for (const auto& b : key_bindings)
        if (b.key == sym) {
            pressed |= button_mask(b.button);
            held |= button_mask(b.button);
        }
}

void button_key_up(int32_t sym) {
    for (const auto& b : key_bindings)
        if (b.key == sym) {
            released |= button_mask(b.button);
            held &= static_cast<uint16_t>(~button_mask(b.button));
        }
}

void count_held_frames() {
    for (int b = 0; b < kButtonCount; b++)
        if (held & (1u << b))
            hold_count[b]++;
}

void publish_input(lua_State* L) {
    if (!L)
        return;
    // A script may give `input` or the globals a metatable whose handlers raise.
    if (lua_cpcall(L, publish, nullptr) != 0)
        fatal("Client: %s", lua_util::error_text(L, -1));
}

void end_input_frame() {
    for (int b = 0; b < kButtonCount; b++)
        if (released & (1u << b))
            hold_count[b] = 0;
    pressed = 0;
    released = 0;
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
    for (int b = 0; b < kButtonCount; b++) {
        lua_pushinteger(L, b);
        lua_setfield(L, -2, kButtonNames[b]);
    }
    lua_setglobal(L, "BTN");
}

void reset() {
    held = pressed = released = 0;
    for (auto& c : hold_count)
        c = 0;
}

uint16_t held_buttons() { return held; }
uint16_t pressed_buttons() { return pressed; }
uint16_t released_buttons() { return released; }
uint8_t hold_frames(int button) { return button >= 0 && button < kButtonCount ? hold_count[button] : 0; }
}  // namespace input
