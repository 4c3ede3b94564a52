#include "frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
uint32_t fake_now = 0;
std::vector<uint32_t> delays;
uint32_t fake_ticks() { return fake_now; }
void fake_delay(uint32_t ms) {
    delays.push_back(ms);
    fake_now += ms;
}
const frame_clock::Clock kFake{fake_ticks, fake_delay};

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        fake_now = 0;
        delays.clear();
    }
    // One pass whose game step takes `step_ms`; returns whether it is drawn.
    bool pass(uint32_t step_ms = 0) {
        bool drawn = frame_clock::begin_frame(pacing, true, kFake);
        fake_now += step_ms;
        return drawn;
    }
    frame_clock::Pacing pacing;
};
}  // namespace

TEST_F(FrameClock, StartUpBacklogSkips29PassesThenDrawsAndResynchronises) {
    fake_now = 5000;  // the start-up took 5 s, the deadline starts at 0
    for (int i = 1; i <= 29; i++) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pass());
        EXPECT_EQ(pacing.late_frames, i);
    }
    EXPECT_TRUE(delays.empty()) << "late passes run back to back";
    EXPECT_TRUE(pass());
    EXPECT_EQ(pacing.late_frames, 30);
    EXPECT_EQ(pacing.frame_deadline, 5000u);
    // The next pass is on time again: drawn, the count back to 0, and the
    // one after it sleeps once, to its deadline.
    EXPECT_TRUE(pass());
    EXPECT_EQ(pacing.late_frames, 0);
    EXPECT_TRUE(pass());
    EXPECT_EQ(delays, (std::vector<uint32_t>{20}));
    EXPECT_EQ(fake_now, 5020u);
}

TEST_F(FrameClock, LatePassesAfterResynchronisingAreDrawnUntilOneIsOnTime) {
    fake_now = 5000;
    for (int i = 0; i < 29; i++)
        pass();
    EXPECT_TRUE(pass(25));
    // Every pass now starts a whole period after the resynchronised deadline:
    // each is late, drawn and resynchronises again.
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pass(25));
        EXPECT_GT(pacing.late_frames, 29);
    }
    uint32_t now_before = fake_now;
    EXPECT_TRUE(pass(25));
    EXPECT_EQ(pacing.frame_deadline, now_before);
    pass(0);               // late (the previous step overran)
    EXPECT_TRUE(pass(0));  // on time
    EXPECT_EQ(pacing.late_frames, 0);
    EXPECT_TRUE(pass(40));  // on time, but overruns by a period
    EXPECT_FALSE(pass());   // a fresh run of late passes
    EXPECT_EQ(pacing.late_frames, 1);
}

TEST_F(FrameClock, LateCountWrapsAt256AndSkipsAgain) {
    fake_now = 5000;
    int drawn = 0;
    for (int i = 1; i <= 255; i++)
        drawn += pass(20);
    EXPECT_EQ(pacing.late_frames, 255);
    EXPECT_EQ(drawn, 255 - 29);
    EXPECT_FALSE(pass(20));  // the 256th late pass wraps the count to 0
    EXPECT_EQ(pacing.late_frames, 0);
    for (int i = 1; i <= 29; i++) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pass(20));
    }
    EXPECT_TRUE(pass(20));
}

TEST_F(FrameClock, InactiveSleepsOnceAndNeverDraws) {
    fake_now = 0;
    pacing.frame_deadline = 15;
    pacing.late_frames = 7;
    fake_now = 3;
    EXPECT_FALSE(frame_clock::begin_frame(pacing, false, kFake));
    EXPECT_EQ(delays, std::vector<uint32_t>{12});
    EXPECT_EQ(pacing.frame_deadline, 35u);
    EXPECT_EQ(pacing.late_frames, 0);
    // A deadline already past: no sleep at all, still not drawn.
    fake_now = 100;
    EXPECT_FALSE(frame_clock::begin_frame(pacing, false, kFake));
    EXPECT_EQ(delays.size(), 1u);
    EXPECT_EQ(pacing.frame_deadline, 55u);
}

TEST_F(FrameClock, ActiveSleepsOnceToTheDeadline) {
    fake_now = 0;
    EXPECT_TRUE(pass(3));  // deadline 0: no wait, then 20
    EXPECT_TRUE(pass(3));
    EXPECT_EQ(fake_now, 23u);
    EXPECT_EQ(delays, (std::vector<uint32_t>{17}));
    EXPECT_EQ(pacing.frame_deadline, 40u);
    delays.clear();
    fake_now += 15;
    EXPECT_TRUE(pass());
    EXPECT_EQ(delays, (std::vector<uint32_t>{2}));
    EXPECT_EQ(fake_now, 40u);
}

// A sleep that ends early is made up with 1 ms polls: the pass never starts
// before its deadline.
TEST_F(FrameClock, ActivePollsAfterASleepThatEndsEarly) {
    const frame_clock::Clock early{fake_ticks, [](uint32_t ms) {
                                       delays.push_back(ms);
                                       fake_now += ms > 3 ? ms - 3 : ms;
                                   }};
    pacing.frame_deadline = 20;
    EXPECT_TRUE(frame_clock::begin_frame(pacing, true, early));
    EXPECT_EQ(fake_now, 20u);
    EXPECT_EQ(delays, (std::vector<uint32_t>{20, 1, 1, 1}));
}

// A real sleep may last longer than asked: the pass still starts at its
// deadline or within the one millisecond the oversleep adds, never before.
TEST_F(FrameClock, ActiveStartsWithinAMillisecondOfTheDeadlineWhenSleepsRunLong) {
    static uint32_t wakes = 0;
    const frame_clock::Clock oversleeping{fake_ticks, [](uint32_t ms) {
                                              wakes++;
                                              fake_now += ms + (wakes % 2);
                                          }};
    fake_now = 0;
    for (uint32_t step = 0; step < 19; step++) {
        SCOPED_TRACE(step);
        uint32_t deadline = pacing.frame_deadline;
        wakes = 0;
        EXPECT_TRUE(frame_clock::begin_frame(pacing, true, oversleeping));
        EXPECT_GE(fake_now, deadline);
        EXPECT_LE(fake_now, deadline + 1);
        EXPECT_LE(wakes, 1u);
        fake_now += step;
    }
}
