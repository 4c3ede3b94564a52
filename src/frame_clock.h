// frame_clock.h: the pacing of the 50 Hz frame loop, behind a clock that a
// test can replace.
#pragma once
#include <cstdint>

namespace frame_clock {
constexpr uint32_t kFramePeriod = 1000 / 50;  // ms
constexpr uint8_t kMaxSkippedFrames = 29;     // late passes in a row left undrawn

// The time base: milliseconds since start, and a sleep.
struct Clock {
    uint32_t (*ticks)();
    void (*delay)(uint32_t ms);
};

struct Pacing {
    uint32_t frame_deadline = 0;
    uint8_t late_frames = 0;  // wraps at 256
};

// The start of one pass: waits for the deadline (one sleep; while active, 1 ms
// polls after a sleep that ended early), advances it by one period and returns whether the pass is drawn. A late pass
// is left undrawn unless it is the 30th in a row or later, which then resynchronises the deadline to now.
bool begin_frame(Pacing& pacing, bool active, const Clock& clock);
}  // namespace frame_clock
