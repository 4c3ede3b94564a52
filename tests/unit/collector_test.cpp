#include "collector.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {
int collect_step(lua_State* L) {
    collector::collect(L);
    return 0;
}

int whole_collection_step(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

std::string count(lua_State* L) {
    return std::to_string(lua_gc(L, LUA_GCCOUNT, 0)) + "K+" + std::to_string(lua_gc(L, LUA_GCCOUNTB, 0));
}

const char kHeap[] = R"LUA(
keep, weak = {}, setmetatable({}, { __mode = "v" })
for i = 1, 100000 do
  local t = { i, "s" .. i }
  if i % 3 == 0 then keep[#keep + 1] = t end
  weak[i] = t
end
)LUA";

enum class Sweeper { main_thread, worker, worker_then_stopped };

class Collector : public ::testing::TestWithParam<Sweeper> {};

// Whether the worker sweeps, or the finish takes a sweep the worker had not
// started, or the worker is stopped meanwhile, the state ends as after a
// whole collection in a twin state, and goes on alike.
TEST_P(Collector, EndsAsTheWholeCollection) {
    fixture::ScriptState whole, split;
    for (fixture::ScriptState* s : {&whole, &split})
        ASSERT_EQ(s->run(kHeap), "");
    ASSERT_EQ(lua_cpcall(whole.L, whole_collection_step, nullptr), 0);
    ASSERT_EQ(lua_cpcall(split.L, collect_step, nullptr), 0);
    ASSERT_TRUE(collector::pending(split.L));
    if (GetParam() != Sweeper::main_thread)
        while (collector::sweeping(split.L))
            SDL_Delay(1);
    if (GetParam() == Sweeper::worker_then_stopped)
        collector::stop();
    EXPECT_EQ(collector::finish(split.L), 0);
    EXPECT_FALSE(collector::pending(split.L));
    EXPECT_EQ(count(split.L), count(whole.L));
    const char* later = "n = 0 for k in pairs(weak) do n = n + 1 end for i = 1, 50000 do local t = { i } end";
    EXPECT_EQ(split.eval(later + std::string(" return n .. ' ' .. collectgarbage('count')")),
              whole.eval(later + std::string(" return n .. ' ' .. collectgarbage('count')")));
}

INSTANTIATE_TEST_SUITE_P(Sweepers, Collector,
                         ::testing::Values(Sweeper::main_thread, Sweeper::worker, Sweeper::worker_then_stopped));
}  // namespace
