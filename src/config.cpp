/*
 * Runs Config.lua in a Lua state of its own and turns the globals it leaves behind into a Settings
 * value. BTN, KEY and Joystick have to exist before the script runs; BTN and KEY are also guarded,
 * so that a misspelt name raises an error. Afterwards the readers take Render, Wii and Keyboard
 * from that same state, each leaving the stack as it found it, and the state is closed.
 */
#include "config.h"

#include <lua.hpp>

#include "fatal.h"
#include "input.h"
#include "lib_input.h"
#include "lua_util.h"
#include "quit_signal.h"
#include "script_memory.h"

namespace config {
// clang-format off
const KeyName kKeyNames[] = {
    {8, "BACKSPACE"}, {9, "TAB"}, {12, "CLR"}, {12, "CLEAR"}, {13, "ENTER"}, {13, "RETURN"}, {19, "PAUSE"},
    {27, "ESC"}, {27, "ESCAPE"}, {32, "SPACE"}, {32, "SPACEBAR"},
    {33, "EXCLAIM"}, {33, "EXCLAMATION"}, {33, "!"}, {34, "QUOTEDBL"}, {34, "DOUBLEQUOTE"}, {34, "\""},
    {35, "HASH"}, {36, "DOLLAR"}, {36, "$"}, {38, "AMP"}, {38, "AMPERSAND"}, {38, "ET"}, {38, "&"},
    {39, "QUOTE"}, {39, "SINGLEQUOTE"}, {39, "'"}, {40, "LEFTPAREN"}, {40, "OPENPAREN"}, {40, "("},
    {41, "RIGHTPAREN"}, {41, "CLOSEPAREN"}, {41, ")"}, {42, "ASTERISK"}, {42, "*"}, {43, "PLUS"}, {43, "+"},
    {44, "COMMA"}, {44, ","}, {45, "MINUS"}, {45, "-"}, {46, "PERIOD"}, {46, "."},
    {47, "SLASH"}, {47, "FORWARDSLASH"}, {47, "/"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {58, "COLON"}, {58, ":"}, {59, "SEMICOLON"}, {59, ";"}, {60, "LESS"}, {60, "LESSTHAN"}, {60, "<"},
    {61, "EQUALS"}, {61, "EQUAL"}, {61, "="}, {62, "GREATER"}, {62, "GREATERTHAN"}, {62, ">"},
    {63, "QUESTION"}, {63, "QUESTIONMARK"}, {63, "?"}, {64, "AT"}, {64, "@"},
    {91, "LEFTBRACKET"}, {91, "OPENBRACKET"}, {91, "["}, {92, "BACKSLASH"}, {92, "\\"},
    {93, "RIGHTBRACKET"}, {93, "CLOSEBRACKET"}, {93, "]"}, {94, "CARET"}, {94, "^"},
    {95, "UNDERSCORE"}, {95, "_"}, {96, "BACKQUOTE"}, {96, "`"},
    {97, "A"}, {98, "B"}, {99, "C"}, {100, "D"}, {101, "E"}, {102, "F"}, {103, "G"}, {104, "H"}, {105, "I"},
    {106, "J"}, {107, "K"}, {108, "L"}, {109, "M"}, {110, "N"}, {111, "O"}, {112, "P"}, {113, "Q"}, {114, "R"},
    {115, "S"}, {116, "T"}, {117, "U"}, {118, "V"}, {119, "W"}, {120, "X"}, {121, "Y"}, {122, "Z"},
    {127, "DEL"}, {127, "DELETE"},
    {256, "KP0"}, {257, "KP1"}, {258, "KP2"}, {259, "KP3"}, {260, "KP4"}, {261, "KP5"}, {262, "KP6"},
    {263, "KP7"}, {264, "KP8"}, {265, "KP9"},
    {266, "KP_PERIOD"}, {266, "KP."}, {267, "KP_DIVIDE"}, {267, "KP/"}, {268, "KP_MULTIPLY"}, {268, "KP*"},
    {269, "KP_MINUS"}, {269, "KP-"}, {270, "KP_PLUS"}, {270, "KP+"}, {271, "KP_ENTER"},
    {272, "KP_EQUALS"}, {272, "KP="},
    {273, "UP"}, {274, "DOWN"}, {275, "RIGHT"}, {276, "LEFT"}, {277, "INS"}, {277, "INSERT"}, {278, "HOME"},
    {279, "END"}, {280, "PGUP"}, {280, "PAGEUP"}, {281, "PGDN"}, {281, "PAGEDOWN"}, {281, "PGDOWN"},
    {282, "F1"}, {283, "F2"}, {284, "F3"}, {285, "F4"}, {286, "F5"}, {287, "F6"}, {288, "F7"}, {289, "F8"},
    {290, "F9"}, {291, "F10"}, {292, "F11"}, {293, "F12"}, {294, "F13"}, {295, "F14"}, {296, "F15"},
    {300, "NUMLOCK"}, {301, "CAPSLOCK"}, {302, "SCROLLOCK"}, {302, "SCROLLLOCK"},
    {303, "RSHIFT"}, {303, "RIGHTSHIFT"}, {304, "LSHIFT"}, {304, "LEFTSHIFT"}, {304, "SHIFT"},
    {305, "RCTRL"}, {305, "RIGHTCTRL"}, {306, "LCTRL"}, {306, "LEFTCTRL"}, {306, "CTRL"},
    {307, "RALT"}, {307, "RIGHTALT"}, {308, "LALT"}, {308, "LEFTALT"}, {308, "ALT"},
    {309, "RMETA"}, {309, "RIGHTMETA"}, {310, "LMETA"}, {310, "LEFTMETA"}, {310, "META"},
    {311, "LSUPER"}, {311, "LEFTSUPER"}, {311, "SUPER"}, {311, "LWINDOWS"}, {311, "LEFTWINDOWS"},
    {311, "WINDOWS"}, {312, "RSUPER"}, {312, "RIGHTSUPER"}, {312, "RWINDOWS"}, {312, "RIGHTWINDOWS"},
    {313, "MODE"}, {313, "ALTGR"}, {315, "HELP"}, {316, "PRINT"}, {317, "SYSREQ"}, {318, "BREAK"},
    {319, "MENU"}, {321, "EURO"}, {322, "UNDO"},
    {0, nullptr},
};
// clang-format on

namespace {

// __index of BTN and KEY in the configuration state: a name they lack is a
// typing mistake that would otherwise bind nothing or fail far from its line.
int l_no_such_name(lua_State* L) {
    const char* table = lua_tostring(L, lua_upvalueindex(1));
    const char* noun = lua_tostring(L, lua_upvalueindex(2));
    // The type is switched on because lua_isstring also accepts numbers, which need their own
    // message.
    switch (lua_type(L, 2)) {
    case LUA_TSTRING:
        return luaL_error(L, "%s has no %s named '%s'", table, noun, lua_tostring(L, 2));
    // KEY[1] gives: KEY has no key 1 (names are strings: KEY["1"]).
    case LUA_TNUMBER:
        return luaL_error(L, "%s has no %s %s (names are strings: %s[\"%s\"])", table, noun, lua_tostring(L, 2), table,
                          lua_tostring(L, 2));
    default:
        return luaL_error(L, "%s has no %s named by a %s value", table, noun, luaL_typename(L, 2));
    }
}

// The global must already hold a table: on most other types lua_setmetatable would change the
// metatable shared by every value of that type.
void refuse_unknown_names(lua_State* L, const char* table, const char* noun) {
    lua_getglobal(L, table);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, table);
    lua_pushstring(L, noun);
    // The table's name and the noun travel as upvalues, so one function serves both tables. Lua
    // calls it only for absent names.
    lua_pushcclosure(L, l_no_such_name, 2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

// Without a Render table, scale and fullscreen keep the values they came with.
void read_render(lua_State* L, Settings& settings) {
    lua_getglobal(L, "Render");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "Resolution");
        if (lua_istable(L, -1)) {
            // Only the first element, the width, is read; the second has no effect on the scale.
            lua_rawgeti(L, -1, 1);
            bool in_range;
            int64_t width = lua_util::check_int64(L, -1, &in_range);
            settings.scale = scale_from_width(width);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_getfield(L, -1, "Fullscreen");
        // By Lua's truth rules a missing Fullscreen gives false, while 0 gives true.
        settings.fullscreen = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// A Wii table sets both flags, an absent field counting as false; without the table neither is
// touched.
void read_wii(lua_State* L, Settings& settings) {
    lua_getglobal(L, "Wii");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "Graphics");
        settings.high_detail = lua_toboolean(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, -1, "Data");
        settings.high_detail_folder_first = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// The button index at `button_index` and the key code at `key_index`, read
// in that order. A key code outside 32 bits could only alias a real key, and
// a number past 64 bits has no index, so such pairs bind nothing.
void bind(lua_State* L, int key_index, int button_index, std::vector<input::KeyBinding>& bindings) {
    bool button_ok, key_ok;
    int64_t button = lua_util::check_int64(L, button_index, &button_ok);
    int64_t key = lua_util::check_int64(L, key_index, &key_ok);
    // The range test has to come before the cast: 4294967304 is 2^32 + 8 and would be cut down to
    // 8, BACKSPACE.
    if (!button_ok || !key_ok || key < INT32_MIN || key > INT32_MAX)
        return;
    // Only the low byte of the button index is kept, so 257 binds button 1 and -1 binds 255.
    bindings.push_back({static_cast<int32_t>(key), static_cast<uint8_t>(button & 0xFF)});
}

// Each entry maps a key code to one button or to a list of them: [KEY.UP] = {4, 5} adds the pairs
// (273, 4) and (273, 5). Repeated pairs are not merged.
void read_keyboard(lua_State* L, std::vector<input::KeyBinding>& bindings) {
    lua_getglobal(L, "Keyboard");
    if (lua_istable(L, -1)) {
        int keyboard = lua_gettop(L);
        lua_pushnil(L);
        // lua_next visits the keys in no set order, so the bindings of different keys have none
        // either; those from one list keep its order.
        while (lua_next(L, keyboard) != 0) {
            if (lua_istable(L, -1)) {
                // The list ends at its first nil, so {4, nil, 5} binds only 4.
                for (int i = 1;; i++) {
                    lua_rawgeti(L, -1, i);
                    if (lua_isnil(L, -1)) {
                        lua_pop(L, 1);
                        break;
                    }
                    // With the element on top, the list is at -2 and the key code at -3.
                    bind(L, -3, -1, bindings);
                    lua_pop(L, 1);
                }
            } else {
                bind(L, -2, -1, bindings);
            }
            // Drops the value but leaves the key, which lua_next needs to find the next entry.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}
}  // namespace

// Whole multiples of 640, rounded down: 640 and 1279 give 1, 1280 gives 2. Only the low byte is
// kept, so 163840, 256 times 640, gives 0.
uint8_t scale_from_width(int64_t width) {
    // Negative widths too: they are below 640.
    return width < 640 ? 0 : static_cast<uint8_t>((width / 640) & 0xFF);
}

// A configuration error is an unprotected error here: the panic handler
// reports it and ends the process, so no frame below is ever skipped.
Settings read_configuration() {
    lua_State* L = script_memory::open_state(script_memory::configured_ceiling());
    if (!L)
        fatal("%s", "Not enough memory for the configuration state");
    lib_input::set_button_table(L);
    lua_newtable(L);
    // Code 0 ends the table, so no key can be listed under it. Names that share a code become
    // separate fields: KEY.ENTER and KEY.RETURN are both 13.
    for (const KeyName* k = kKeyNames; k->code != 0; k++) {
        lua_pushinteger(L, k->code);
        lua_setfield(L, -2, k->name);
    }
    lua_setglobal(L, "KEY");
    // An empty table lets the script assign fields of Joystick without indexing nil; nothing below
    // reads them.
    lua_newtable(L);
    lua_setglobal(L, "Joystick");
    refuse_unknown_names(L, "BTN", "button");
    refuse_unknown_names(L, "KEY", "key");

    quit_signal::watch(L);
    // A failed load skips the call, and either failure leaves its message on top of the stack for
    // the report.
    if (luaL_loadfile(L, "Config.lua") != 0 || lua_util::traced_pcall(L, 0, LUA_MULTRET) != 0)
        fatal("%s", lua_util::error_text(L, -1));
    quit_signal::unwatch(L);
    // Discards whatever the script returned; its settings are taken from globals alone.
    lua_settop(L, 0);

    Settings settings;
    read_render(L, settings);
    read_wii(L, settings);
    read_keyboard(L, settings.key_bindings);
    // The readers have copied plain numbers and booleans out, so nothing they stored depends on
    // the state any longer.
    script_memory::close_state(L);
    return settings;
}
}  // namespace config
