// runtime.h: one pass of the frame loop: its events, then everything that
// runs between the events and the next pass.
#pragma once
#include <SDL.h>

namespace runtime {
// Applies one event; true when the frame loop must end (quit, Escape).
bool handle_event(const SDL_Event& event);

// The rest of a pass after its events: hold counters, input, both frame
// steps, the end of the input frame, and drawing when `drawn` and active.
void run_game_frame(bool drawn);
}  // namespace runtime
