#include "config.h"

#include <lua.hpp>

#include "data_search.h"
#include "fatal.h"
#include "gfx.h"
#include "runtime.h"

namespace config {
namespace {
std::vector<KeyBinding> bindings;
}  // namespace

void add_key_binding(int32_t key, uint8_t button) { bindings.push_back({key, button}); }
const std::vector<KeyBinding>& key_bindings() { return bindings; }

void read_configuration() {
    lua_State* L = luaL_newstate();
    lua_newtable(L);
    lua_setglobal(L, "BTN");
    lua_newtable(L);
    lua_setglobal(L, "KEY");
    lua_newtable(L);
    lua_setglobal(L, "Joystick");
    if (luaL_loadfile(L, "Config.lua") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        fatal("%s", lua_tostring(L, -1));
    lua_settop(L, 0);
    lua_close(L);
}
}  // namespace config
