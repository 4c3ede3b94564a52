// The per-frame full collection of the two script states: builds the same
// live heap (collect_heap.lua) in two states, frame by frame in turn, and
// times collecting both, the client then the server, as the frame loop does:
// each timed collection follows a frame of play (churn) in both states.
//   bench_collect HEAP_SCRIPT MB [ROUNDS] [--malloc]
// Built by CMake against the runtime's interpreter, whose states allocate
// from their own mimalloc heaps (--malloc: the C library's allocator, as
// luaL_newstate does); bench/run_collect_bench.sh also builds this file with
// -DBM_STOCK_LUA against stock Lua 5.1.5 and Lua 5.4.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef BM_STOCK_LUA
#include "script_memory.h"
#endif

namespace {
lua_State* open_state(bool use_malloc) {
#ifndef BM_STOCK_LUA
    if (!use_malloc)
        return script_memory::open_state(script_memory::kDefaultCeiling);
#endif
    (void)use_malloc;
    return luaL_newstate();
}

void close_state(lua_State* L, bool use_malloc) {
#ifndef BM_STOCK_LUA
    if (!use_malloc) {
        script_memory::close_state(L);
        return;
    }
#endif
    (void)use_malloc;
    lua_close(L);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_collect HEAP_SCRIPT MB [ROUNDS] [--malloc]\n");
        return 2;
    }
    const char* script = argv[1];
    double mb = std::atof(argv[2]);
    int rounds = argc > 3 && argv[3][0] != '-' ? std::atoi(argv[3]) : 50;
    bool use_malloc = std::strcmp(argv[argc - 1], "--malloc") == 0;
    lua_State* states[2];
    for (lua_State*& L : states) {
        L = open_state(use_malloc);
        luaL_openlibs(L);
        if (luaL_dofile(L, script) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            return 1;
        }
    }
    // Frame by frame in turn, as the runtime runs the two states.
    bool built[2] = {false, false};
    while (!built[0] || !built[1])
        for (int s = 0; s < 2; ++s)
            if (!built[s]) {
                lua_getglobal(states[s], "build");
                lua_pushnumber(states[s], mb);
                lua_call(states[s], 1, 1);
                built[s] = lua_toboolean(states[s], -1);
                lua_pop(states[s], 1);
            }
    for (int frame = 0; frame < 20; ++frame)
        for (lua_State* L : states) {
            lua_getglobal(L, "churn");
            lua_call(L, 0, 0);
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        for (lua_State* L : states) {
            lua_getglobal(L, "churn");
            lua_call(L, 0, 0);
        }
        auto start = std::chrono::steady_clock::now();
        for (lua_State* L : states)
            lua_gc(L, LUA_GCCOLLECT, 0);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    double kb = lua_gc(states[0], LUA_GCCOUNT, 0) + lua_gc(states[1], LUA_GCCOUNT, 0);
    std::printf("%.3f %.1f\n", times[times.size() / 2], kb / 1024);
    for (lua_State* L : states)
        close_state(L, use_malloc);
    return 0;
}
