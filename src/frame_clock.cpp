#include "frame_clock.h"

namespace frame_clock {
bool begin_frame(Pacing& pacing, bool active, const Clock& clock) {
    uint32_t now = clock.ticks();
    if (active) {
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
