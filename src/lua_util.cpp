#include "lua_util.h"

#include <cmath>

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

void clear_object(lua_State* L, int index) { *static_cast<void**>(lua_touserdata(L, index)) = nullptr; }

int64_t check_int64(lua_State* L, int index, bool* in_range) {
    if (!lua_isnumber(L, index))
        luaL_typerror(L, index, lua_typename(L, LUA_TNUMBER));
    double d = std::trunc(static_cast<double>(lua_tonumber(L, index)));
    // -2^63 is exact in a double; 2^63 is the first value past the range.
    *in_range = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    return *in_range ? static_cast<int64_t>(d) : 0;
}

const char* error_text(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    if (text)
        return text;
    return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
}

}  // namespace lua_util
