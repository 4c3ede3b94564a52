#include "frame_clock.h"

namespace frame_clock {
bool begin_frame(Pacing& pacing, bool active, const Clock& clock) {
    uint32_t now = clock.ticks();
    if (active) {
        // One sleep to a millisecond before the deadline, then 1 ms polls:
        // the frame starts within about a millisecond of its deadline with
        // two or three wake-ups instead of one per millisecond.
        while (now < pacing.frame_deadline) {
            uint32_t left = pacing.frame_deadline - now;
            clock.delay(left > 1 ? left - 1 : 1);
            now = clock.ticks();
        }
    } else if (pacing.frame_deadline > now) {
        clock.delay(pacing.frame_deadline - now);
    }
    pacing.frame_deadline += kFramePeriod;

    if (!active) {
        pacing.late_frames = 0;
        return false;
    }
    if (clock.ticks() < pacing.frame_deadline) {
        pacing.late_frames = 0;
        return true;
    }
    pacing.late_frames++;
    if (pacing.late_frames > kMaxSkippedFrames) {
        pacing.frame_deadline = clock.ticks();
        return true;
    }
    return false;
}
}  // namespace frame_clock
