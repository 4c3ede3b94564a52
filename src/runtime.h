// runtime.h: the byte of flags shared by the core and the graphics modules,
// and the parts of a frame that run between the events and the next pass.
#pragma once
#include <SDL.h>

#include <cstdint>

enum : uint8_t {
    FLAG_FULLSCREEN = 0x01,
    FLAG_ACTIVE = 0x02,       // the game is drawn and paced by polling
    FLAG_HIGH_DETAIL = 0x04,  // image lookup includes wiidata
};

extern uint8_t runtime_flags;

namespace runtime {
// Applies one event; true when the frame loop must end (quit, Escape).
bool handle_event(const SDL_Event& event);

// The rest of a pass after its events: hold counters, input, both frame
// steps, the end of the input frame, and drawing when `drawn` and active.
void run_game_frame(bool drawn);
}  // namespace runtime
