#include "fuzz_env.h"

#include "heap_check.h"

#include <cstdlib>

#include <lua.hpp>

namespace fuzz_env {
namespace {

struct Arena {
    size_t used;
    size_t cap;
    long steps;
    long budget;
};

const int kHookEvery = 128;

void* capped_alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    Arena* a = static_cast<Arena*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        a->used -= osize;
        return nullptr;
    }
    // Shrinking must never fail (the interpreter relies on it).
    if (nsize > osize && nsize - osize > a->cap - a->used)
        return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (p != nullptr)
        a->used = a->used - osize + nsize;
    return p;
}

Arena* arena_of(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<Arena*>(ud);
}

void budget_hook(lua_State* L, lua_Debug*) {
    Arena* a = arena_of(L);
    a->steps += kHookEvery;
    if (a->steps > a->budget) {
        // Every further instruction fails too, so pcall cannot outlast it.
        lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1);
        luaL_error(L, "instruction budget exhausted");
    }
}

int collect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

lua_State* open_state(size_t memory_cap) {
    Arena* a = static_cast<Arena*>(std::malloc(sizeof(Arena)));
    if (a == nullptr)
        return nullptr;
    a->used = 0;
    a->cap = static_cast<size_t>(-1);
    a->steps = 0;
    a->budget = 0;
    lua_State* L = lua_newstate(capped_alloc, a);
    if (L == nullptr) {
        std::free(a);
        return nullptr;
    }
    luaopen_base(L);
    luaopen_table(L);
    luaopen_string(L);
    luaopen_math(L);
    lua_settop(L, 0);
    const char* const removed[] = {"dofile", "loadfile", "print"};
    for (const char* name : removed) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    a->cap = a->used + memory_cap;
    return L;
}

void run_budgeted(lua_State* L, long budget) {
    Arena* a = arena_of(L);
    a->steps = 0;
    a->budget = budget;
    lua_sethook(L, budget_hook, LUA_MASKCOUNT, kHookEvery);
    lua_pcall(L, 0, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    lua_settop(L, 0);
}

void close_state(lua_State* L) {
    Arena* a = arena_of(L);
    a->cap = static_cast<size_t>(-1);  // the checks below must not fail to allocate
    // The walk before the collection sees garbage the run left behind; the
    // collection itself traverses every reachable value with the
    // interpreter's assertions on; the walk after it sees what survived.
    fuzz_check_heap(L);
    lua_pushcfunction(L, collect);
    lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    fuzz_check_heap(L);
    lua_close(L);
    std::free(a);
}

}  // namespace fuzz_env
