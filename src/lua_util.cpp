#include "lua_util.h"

#include "fatal.h"
#include "quit_signal.h"

#include <cmath>
#include <cstdio>

namespace lua_util {

void register_type(lua_State* L, const char* name, const luaL_Reg* methods) {
    luaL_newmetatable(L, name);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, methods);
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

void set_object(lua_State* L, int index, void* pointer) { *static_cast<void**>(lua_touserdata(L, index)) = pointer; }

void clear_object(lua_State* L, int index) { *static_cast<void**>(lua_touserdata(L, index)) = nullptr; }

int64_t nearest_int64(lua_Number n, bool* in_range) {
    double d = static_cast<double>(n);
    double whole = std::floor(d);
    double fraction = d - whole;  // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::floor(whole * 0.5) * 2 != whole))
        whole += 1;
    // -2^63 is exact in a double; 2^63 is the first value past the range.
    *in_range = whole >= -9223372036854775808.0 && whole < 9223372036854775808.0;
    return *in_range ? static_cast<int64_t>(whole) : 0;
}

int64_t check_int64(lua_State* L, int index, bool* in_range) {
    if (!lua_isnumber(L, index))
        luaL_typerror(L, index, lua_typename(L, LUA_TNUMBER));
    return nearest_int64(lua_tonumber(L, index), in_range);
}

int64_t opt_int64(lua_State* L, int index, int64_t fallback, bool* in_range) {
    if (lua_isnoneornil(L, index)) {
        *in_range = true;
        return fallback;
    }
    return check_int64(L, index, in_range);
}

uint32_t check_uint32(lua_State* L, int index) {
    bool in_range;
    return static_cast<uint32_t>(static_cast<uint64_t>(check_int64(L, index, &in_range)));
}

const char* error_text(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    if (text)
        return text;
    return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
}

namespace {
const char* const kTracebackKey = "traceback";
const int kTracebackHead = 12;  // levels shown before the gap
const int kTracebackTail = 10;  // levels shown after it

// Builds the traceback as Lua's own debug.traceback does, from the level
// that raised the error; stores it in the registry and returns the error
// value unchanged, so the report shows the message as it was raised.
int keep_traceback(lua_State* L) {
    lua_Debug ar;
    int top = lua_gettop(L);
    bool first_part = true;
    lua_pushliteral(L, "stack traceback:");
    int level = 1;
    while (lua_getstack(L, level++, &ar)) {
        // The outermost native level is the runtime's own protected call.
        lua_Debug outer;
        if (!lua_getstack(L, level, &outer) && lua_getinfo(L, "S", &ar) && *ar.what == 'C')
            break;
        if (level > kTracebackHead && first_part) {
            if (!lua_getstack(L, level + kTracebackTail, &ar)) {
                level--;  // few enough levels: show them all
            } else {
                lua_pushliteral(L, "\n\t...");
                while (lua_getstack(L, level + kTracebackTail, &ar))
                    level++;
            }
            first_part = false;
            continue;
        }
        lua_pushliteral(L, "\n\t");
        lua_getinfo(L, "Snl", &ar);
        lua_pushfstring(L, "%s:", ar.short_src);
        if (ar.currentline > 0)
            lua_pushfstring(L, "%d:", ar.currentline);
        if (*ar.namewhat != '\0')
            lua_pushfstring(L, " in function '%s'", ar.name);
        else if (*ar.what == 'm')
            lua_pushliteral(L, " in main chunk");
        else if (*ar.what == 'C' || *ar.what == 't')
            lua_pushliteral(L, " ?");
        else
            lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
        lua_concat(L, lua_gettop(L) - top);
    }
    lua_concat(L, lua_gettop(L) - top);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    lua_settop(L, 1);
    return 1;
}
}  // namespace

int traced_pcall(lua_State* L, int nargs, int nresults) {
    int handler = lua_gettop(L) - nargs;
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    lua_pushcfunction(L, keep_traceback);
    lua_insert(L, handler);
    int status = lua_pcall(L, nargs, nresults, handler);
    lua_remove(L, handler);
    // A script interrupted by a quit request ends quietly, as the quit does;
    // after the first error of the game's end, fatal reports no other.
    if (status != 0 && !quit_signal::requested() && !fatal_error_reported() && !fatal_failed_in_shutdown()) {
        // A memory error runs no handler, so there may be no traceback.
        lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);
        if (const char* traceback = lua_tostring(L, -1))
            std::fprintf(stderr, "%s\n", traceback);
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    }
    return status;
}

}  // namespace lua_util
