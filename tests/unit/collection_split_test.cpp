// lua_gcmark, lua_gcsweep on another thread, lua_gcfinish: each case runs
// the same script in two states and collects one with lua_gc and the other
// in three calls, then compares what a collection leaves behind.
#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>

extern "C" {
#include <lgc.h>
#include <lgcsplit.h>
#include <lstate.h>
}

namespace {
// Counts what a state asks of its allocator; `refuse_growth` makes every
// request that is not a free fail a test (the sweep may only free).
struct Counting {
    long allocations = 0;
    long frees = 0;
    bool refuse_growth = false;
    bool grew_while_refused = false;
    bool fail_growth = false;  // refuses every request that is not a free
};

void* counting_alloc(void* ud, void* block, size_t, size_t new_size) {
    auto* c = static_cast<Counting*>(ud);
    if (new_size == 0) {
        c->frees++;
        std::free(block);
        return nullptr;
    }
    if (c->refuse_growth)
        c->grew_while_refused = true;
    if (c->fail_growth)
        return nullptr;
    c->allocations++;
    return std::realloc(block, new_size);
}

// The allocator of the sweep's relink buffer.
void* buffer_alloc(void* ud, void* block, size_t, size_t new_size) {
    static_cast<Counting*>(ud)->allocations++;
    if (new_size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, new_size);
}

struct Sweep {
    lua_State* L;
    Counting* buffer;
};

int sweep_on_thread(void* data) {
    auto* s = static_cast<Sweep*>(data);
    lua_gcsweep(s->L, buffer_alloc, s->buffer);
    return 0;
}

// What a collection leaves: the count scripts see, the collector's own
// figures, and whatever the script's `report` function returns.
std::string state_after(lua_State* L) {
    global_State* g = G(L);
    std::string out = "count " + std::to_string(lua_gc(L, LUA_GCCOUNT, 0)) + "K+" +
                      std::to_string(lua_gc(L, LUA_GCCOUNTB, 0)) + " total " + std::to_string(g->totalbytes) +
                      " threshold " + std::to_string(g->GCthreshold) + " estimate " + std::to_string(g->estimate) +
                      " state " + std::to_string(g->gcstate) + " strings " + std::to_string(g->strt.nuse) + "/" +
                      std::to_string(g->strt.size) + " buffer " + std::to_string(g->buff.buffsize) + " dept " +
                      std::to_string(g->gcdept);
    lua_getglobal(L, "report");
    if (lua_isfunction(L, -1)) {
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        out += " | ";
        out += lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    }
    lua_pop(L, 1);
    return out;
}

class Twins : public ::testing::Test {
protected:
    void SetUp() override {
        whole = lua_newstate(counting_alloc, &whole_counts);
        split = lua_newstate(counting_alloc, &split_counts);
        ASSERT_TRUE(whole && split);
        for (lua_State* L : {whole, split})
            luaL_openlibs(L);
    }
    void TearDown() override {
        lua_close(whole);
        lua_close(split);
    }
    void run_both(const char* code) {
        for (lua_State* L : {whole, split})
            ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // lua_gc on one, the three calls on the other (the sweep on an SDL
    // thread); returns whether the split left the sweep to that thread.
    bool collect_both() {
        lua_gc(whole, LUA_GCCOLLECT, 0);
        return mark_and_sweep_split() && finish_split() == 0;
    }
    bool mark_and_sweep_split() {
        if (!lua_gcmark(split))
            return false;
        Sweep sweep{split, &buffer_counts};
        split_counts.refuse_growth = true;
        SDL_Thread* thread = SDL_CreateThread(sweep_on_thread, &sweep);
        EXPECT_NE(thread, nullptr);
        SDL_WaitThread(thread, nullptr);
        split_counts.refuse_growth = false;
        EXPECT_FALSE(split_counts.grew_while_refused) << "the sweep allocated from the state";
        return true;
    }
    int finish_split() {
        int top = lua_gettop(split);
        int status = lua_gcfinish(split);
        EXPECT_EQ(lua_gettop(split), top + (status != 0));
        return status;
    }
    Counting whole_counts, split_counts, buffer_counts;
    lua_State* whole = nullptr;
    lua_State* split = nullptr;
};

// Tables, strings and closures among garbage; weak tables of both modes.
const char kHeap[] = R"LUA(
keep, weakk, weakv = {}, setmetatable({}, { __mode = "k" }), setmetatable({}, { __mode = "v" })
for i = 1, 20000 do
  local t = { i, "s" .. i, function() return i end }
  if i % 3 == 0 then keep[#keep + 1] = t end
  if i % 5 == 0 then weakk[t] = i; weakv[i] = t end
  local s = string.rep("x", i % 50) .. i
  if i % 7 == 0 then keep[#keep + 1] = s end
end
function report()
  local k, v = 0, 0
  for _ in pairs(weakk) do k = k + 1 end
  for _ in pairs(weakv) do v = v + 1 end
  return "weak keys " .. k .. " weak values " .. v .. " kept " .. #keep
end
)LUA";

TEST_F(Twins, SplitLeavesTheStateAsTheWholeCollection) {
    run_both(kHeap);
    EXPECT_TRUE(collect_both());
    EXPECT_EQ(state_after(split), state_after(whole));
    // The next cycles go on alike: incremental steps, then another split.
    run_both("for i = 1, 30000 do local t = { i } if i % 2 == 0 then keep[i % 4000 + 1] = t end end");
    EXPECT_EQ(state_after(split), state_after(whole));
    EXPECT_TRUE(collect_both());
    EXPECT_EQ(state_after(split), state_after(whole));
    EXPECT_TRUE(collect_both()) << "a collection right after one";
    EXPECT_EQ(state_after(split), state_after(whole));
}

TEST_F(Twins, ShrinksTheStringTableInTheFinish) {
    run_both("strings = {} for i = 1, 40000 do strings[i] = 'string ' .. i end");
    EXPECT_TRUE(collect_both());
    int size_before = G(split)->strt.size;
    run_both("strings = nil");
    EXPECT_TRUE(collect_both());
    EXPECT_LT(G(split)->strt.size, size_before);
    EXPECT_EQ(state_after(split), state_after(whole));
}

TEST_F(Twins, AResizeRefusedInTheFinishIsReturned) {
    run_both("strings = {} for i = 1, 40000 do strings[i] = 'string ' .. i end");
    EXPECT_TRUE(collect_both());
    run_both("strings = nil");
    ASSERT_TRUE(mark_and_sweep_split());
    split_counts.fail_growth = true;
    EXPECT_EQ(finish_split(), LUA_ERRMEM);
    split_counts.fail_growth = false;
    EXPECT_STREQ(lua_tostring(split, -1), "not enough memory");
    lua_pop(split, 1);
    EXPECT_EQ(luaL_dostring(split, "collectgarbage() x = {} for i = 1, 1000 do x[i] = {} end"), 0)
        << "the state goes on";
}

// A hook may still run in the state after the mark, on its own thread,
// before the sweep is handed over: what it makes survives the sweep, and
// so does a string it finds that was garbage at the mark.
TEST_F(Twins, WhatTheStateMakesBetweenMarkAndSweepSurvives) {
    run_both(kHeap);
    ASSERT_EQ(luaL_dostring(split, "gone = 'garbage ' .. 'at the mark' gone = nil"), 0);
    ASSERT_TRUE(lua_gcmark(split));
    ASSERT_EQ(luaL_dostring(split,
                            "late = { 'made ' .. 'after the mark' } for i = 1, 1000 do late[i + 1] = {} end "
                            "found = 'garbage ' .. 'at the mark'"),
              0);
    Sweep sweep{split, &buffer_counts};
    SDL_Thread* thread = SDL_CreateThread(sweep_on_thread, &sweep);
    ASSERT_NE(thread, nullptr);
    SDL_WaitThread(thread, nullptr);
    EXPECT_EQ(finish_split(), 0);
    lua_gc(split, LUA_GCCOLLECT, 0);
    EXPECT_EQ(luaL_dostring(split,
                            "for i = 1, 2000 do local filler = 'garbage ' .. 'at the mark' .. i end "
                            "assert(late[1] == 'made after the mark' and #late == 1001) "
                            "assert(found == 'garbage ' .. 'at the mark')"),
              0)
        << lua_tostring(split, -1);
}

TEST_F(Twins, RelinksAScatteredListWithTheGivenAllocator) {
    run_both(kHeap);
    lua_gc(whole, LUA_GCCOLLECT, 0);
    lua_gc(split, LUA_GCCOLLECT, 0);
    // Objects are listed newest first: every step goes back in memory.
    ASSERT_TRUE(G(split)->relink) << "the heap is not scattered";
    run_both("for i = 1, 5000 do keep[#keep + 1] = { i } end");
    EXPECT_TRUE(collect_both());
    EXPECT_GE(buffer_counts.allocations, 2) << "the relink buffer came from elsewhere";
    EXPECT_FALSE(G(split)->relink);
    lu_mem last = 0;
    size_t out_of_order = 0;
    for (GCObject* o = G(split)->rootgc; o != obj2gco(G(split)->mainthread); o = o->gch.next) {
        out_of_order += reinterpret_cast<lu_mem>(o) < last;
        last = reinterpret_cast<lu_mem>(o);
    }
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_EQ(state_after(split), state_after(whole));
}

TEST_F(Twins, CoroutinesAndOpenUpvaluesAreSweptAlike) {
    run_both(R"LUA(
live, log = {}, {}
for i = 1, 300 do
  local co = coroutine.create(function(a)
    local captured = { a }
    local get = function() return captured[1] end
    coroutine.yield(get)
    return get()
  end)
  local ok, get = coroutine.resume(co, i)
  if i % 2 == 0 then live[#live + 1] = { co, get } end
end
function report()
  local sum = 0
  for _, pair in ipairs(live) do sum = sum + pair[2]() end
  local ok, r = coroutine.resume(live[1][1])
  return "live " .. #live .. " sum " .. sum .. " resumed " .. tostring(ok) .. " " .. tostring(r)
end
)LUA");
    EXPECT_TRUE(collect_both());
    EXPECT_EQ(state_after(split), state_after(whole));
    EXPECT_TRUE(collect_both());
    EXPECT_EQ(state_after(split), state_after(whole));
}

TEST_F(Twins, DueFinalisersRunInTheMarkInTheirOrder) {
    run_both(R"LUA(
order = {}
for i = 1, 50 do
  local p = newproxy(true)
  getmetatable(p).__gc = function() order[#order + 1] = i end
  if i % 10 == 0 then _G["kept" .. i] = p end
end
function report() return table.concat(order, ",") end
)LUA");
    EXPECT_FALSE(collect_both()) << "finalisers were due";
    EXPECT_EQ(G(split)->gcsplit, GCSPLITNONE);
    EXPECT_EQ(state_after(split), state_after(whole));
    // With no finaliser due any more, the next collection is split.
    EXPECT_TRUE(collect_both());
    EXPECT_EQ(state_after(split), state_after(whole));
}
}  // namespace
