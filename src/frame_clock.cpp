#include "frame_clock.h"

namespace frame_clock {
bool begin_frame(Pacing& pacing, bool active, const Clock& clock) {
    uint32_t now = clock.ticks();
    if (active) {
        // One sleep for the whole wait: the tick count lags the true time by
        // less than a millisecond, so the sleep ends at the deadline or within
        // that millisecond, with one wake-up a frame instead of one per
        // millisecond. A sleep that ends early is followed by 1 ms polls.
        if (now < pacing.frame_deadline) {
            clock.delay(pacing.frame_deadline - now);
            now = clock.ticks();
        }
        while (now < pacing.frame_deadline) {
            clock.delay(1);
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
