#include "collector.h"

#include <gtest/gtest.h>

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
        {14, 100, false},  // 70 %: stays off
        {20, 1, false},    // one full frame is not enough
        {16, 100, true},   // 80 %: on again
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
}  // namespace
