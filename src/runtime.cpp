/*
 * Turns SDL events into input and window state, then runs the rest of the pass. Input is published
 * before the client's step, the server steps after it, and the input frame ends only when both are
 * done.
 */
#include "runtime.h"

#include <chrono>

#include "collector.h"
#include "frame_clock.h"
#include "gfx.h"
#include "input.h"
#include "lib_input.h"
#include "script_host.h"
#include "sound.h"
#include "window.h"

namespace runtime {
bool handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // Outside fullscreen, losing or gaining focus leaves drawing as it is.
        if (gfx::fullscreen())
            window::set_active(event.active.gain != 0);
        return false;
    case SDL_KEYDOWN:
        input::button_key_down(event.key.keysym.sym);
        // Escape is recorded as a key press before it ends the loop.
        return event.key.keysym.sym == SDLK_ESCAPE;
    case SDL_KEYUP:
        input::button_key_up(event.key.keysym.sym);
        return false;
    case SDL_QUIT:
        return true;
    case SDL_VIDEOEXPOSE:
        window::set_active(true);
        return false;
    default:
        return false;
    }
}

void run_game_frame(bool drawn) {
    auto start = std::chrono::steady_clock::now();
    input::count_held_frames();
    lib_input::publish_input(script_host::client_state());
    script_host::script_frame_step(script_host::client_state());
    if (script_host::server_state())
        script_host::script_frame_step(script_host::server_state());
    input::end_input_frame();
    sound::release_due_noises(SDL_GetTicks());
    if (drawn && window::is_active()) {
        script_host::client_draw();
        gfx::present_screen();
    }
    // Milliseconds spent on the steps and any drawing, so the collector can compare them with the
    // frame period.
    std::chrono::duration<double, std::milli> busy = std::chrono::steady_clock::now() - start;
    collector::note_frame(busy.count(), frame_clock::kFramePeriod);
}
}  // namespace runtime
