#include "collector.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {
// Each case: the busy times of successive frames (ms of a 20 ms period) and
// whether the sweeps go to the worker after each of them. The choice is the
// collector's own state, so the cases run in order from the start.
struct Frames {
    double busy_ms;
    int count;
    bool on_worker;
};

TEST(Collector, SweepsOnTheWorkerOnlyWhileTheMainThreadIsBusy) {
    EXPECT_TRUE(collector::sweeps_on_worker()) << "taken as busy until measured";
    const Frames kFrames[] = {
        {18, 100, true},   // 90 %: stays on
        {13, 5, true},     // a few lighter frames do not turn it off at once
        {13, 100, true},   // 65 %: still above 60 %
        {11, 100, false},  // 55 %: off
        {16, 100, false},  // 80 %: stays off
        {20, 1, false},    // one full frame is not enough
        {18, 100, true},   // 90 %: on again
        {0, 100, false},
    };
    for (const auto& f : kFrames) {
        SCOPED_TRACE(testing::Message() << f.count << " frames of " << f.busy_ms << " ms");
        for (int i = 0; i < f.count; i++)
            collector::note_frame(f.busy_ms, 20);
        EXPECT_EQ(collector::sweeps_on_worker(), f.on_worker);
    }
    for (int i = 0; i < 200; i++)  // as it was, for the tests that sweep on the worker
        collector::note_frame(20, 20);
    EXPECT_TRUE(collector::sweeps_on_worker());
}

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

class CollectorSweep : public ::testing::TestWithParam<Sweeper> {};

// Whether the worker sweeps, or the finish takes a sweep the worker had not
// started, or the worker is stopped meanwhile, the state ends as after a
// whole collection in a twin state, and goes on alike.
TEST_P(CollectorSweep, EndsAsTheWholeCollection) {
    fixture::ScriptState whole, split;
    for (fixture::ScriptState* s : {&whole, &split})
        ASSERT_EQ(s->run(kHeap), "");
    ASSERT_EQ(lua_cpcall(whole.L, whole_collection_step, nullptr), 0);
    ASSERT_EQ(lua_cpcall(split.L, collect_step, nullptr), 0);
    ASSERT_TRUE(collector::pending(split.L));
    if (GetParam() != Sweeper::main_thread) {
        collector::hand_over(split.L);
        while (collector::sweeping(split.L))
            SDL_Delay(1);
    }
    if (GetParam() == Sweeper::worker_then_stopped)
        collector::stop();
    EXPECT_EQ(collector::finish(split.L), 0);
    EXPECT_FALSE(collector::pending(split.L));
    EXPECT_EQ(count(split.L), count(whole.L));
    const char* later = "n = 0 for k in pairs(weak) do n = n + 1 end for i = 1, 50000 do local t = { i } end";
    EXPECT_EQ(split.eval(later + std::string(" return n .. ' ' .. collectgarbage('count')")),
              whole.eval(later + std::string(" return n .. ' ' .. collectgarbage('count')")));
}

INSTANTIATE_TEST_SUITE_P(Sweepers, CollectorSweep,
                         ::testing::Values(Sweeper::main_thread, Sweeper::worker, Sweeper::worker_then_stopped));
}  // namespace
