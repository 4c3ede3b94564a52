#include "lua_util.h"

namespace lua_util {

void register_type(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction gc) {
    luaL_newmetatable(L, name);
    luaL_register(L, nullptr, methods);
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void push_object(lua_State* L, const char* name, void* pointer) {
    void** slot = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *slot = pointer;
    luaL_getmetatable(L, name);
    lua_setmetatable(L, -2);
}

void* check_object(lua_State* L, int index, const char* name) {
    return *static_cast<void**>(luaL_checkudata(L, index, name));
}

void clear_object(lua_State* L, int index) {
    *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
}

}  // namespace lua_util
