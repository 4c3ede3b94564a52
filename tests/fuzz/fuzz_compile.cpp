// Compiles arbitrary source text. What compiles is dumped and loaded again,
// which must pass the checker (the compiler's own output is never "bad
// code"), and the reloaded function is run under a budget.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>

#include "fuzz_env.h"

namespace {

struct Dump {
    char* bytes;
    size_t size;
    size_t room;
};

int append(lua_State*, const void* p, size_t n, void* ud) {
    Dump* d = static_cast<Dump*>(ud);
    if (d->size + n > d->room) {
        size_t room = (d->size + n) * 2;
        char* grown = static_cast<char*>(std::realloc(d->bytes, room));
        if (grown == nullptr)
            return 1;
        d->bytes = grown;
        d->room = room;
    }
    std::memcpy(d->bytes + d->size, p, n);
    d->size += n;
    return 0;
}

// lua_dump may raise (a size too large for the format), so it runs protected.
int dump_top(lua_State* L) {
    Dump* d = static_cast<Dump*>(lua_touserdata(L, 1));
    lua_settop(L, 2);
    return lua_dump(L, append, d) == 0 ? 0 : luaL_error(L, "dump writer failed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 0x1B)
        return 0;  // precompiled chunks are the other target's
    lua_State* L = fuzz_env::open_state(2u << 20);
    if (L == nullptr)
        return 0;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") == 0) {
        Dump d = {nullptr, 0, 0};
        lua_pushcfunction(L, dump_top);
        lua_pushlightuserdata(L, &d);
        lua_pushvalue(L, 1);
        int dumped = lua_pcall(L, 2, 0, 0);
        lua_settop(L, 0);
        if (dumped == 0) {
            int status = luaL_loadbuffer(L, d.bytes, d.size, "=fuzz");
            if (status != 0 && status != LUA_ERRMEM) {
                std::fprintf(stderr, "compiled chunk does not load again: %s\n", lua_tostring(L, -1));
                std::abort();
            }
            if (status == 0)
                fuzz_env::run_budgeted(L, 10000);
        }
        std::free(d.bytes);
    }
    fuzz_env::close_state(L);
    return 0;
}
