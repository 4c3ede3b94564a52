// The start-up order and the frame loop.
#include <SDL.h>

#include <cstdlib>
#include <ctime>

#include "config.h"
#include "fatal.h"
#include "gfx.h"
#include "input.h"
#include "lib_sound.h"
#include "noise.h"
#include "platform/platform.h"
#include "runtime.h"
#include "script_host.h"
#include "window.h"

namespace {
void runtime_shutdown() {
    lib_sound::sound_close();
    script_host::close_script_states();
    SDL_Quit();
}

// Applies one event; true when the loop must end.
bool handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        if (runtime_flags & FLAG_FULLSCREEN) {
            if (event.active.gain)
                runtime_flags |= FLAG_ACTIVE;
            else
                runtime_flags &= static_cast<uint8_t>(~FLAG_ACTIVE);
        }
        return false;
    case SDL_KEYDOWN:
        input::key_down(event.key.keysym.sym);
        return event.key.keysym.sym == SDLK_ESCAPE;
    case SDL_KEYUP:
        input::key_up(event.key.keysym.sym);
        return false;
    case SDL_QUIT:
        return true;
    case SDL_VIDEOEXPOSE:
        runtime_flags |= FLAG_ACTIVE;
        return false;
    default:
        return false;
    }
}
}  // namespace

int game_main() {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_TIMER | SDL_INIT_NOPARACHUTE) < 0)
        fatal("SDL failed to initialize properly: %s\n", SDL_GetError());
    std::atexit(runtime_shutdown);
    window::init_window();
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_EnableKeyRepeat(0, 0);
    noise::seed(static_cast<uint32_t>(std::time(nullptr)));
    config::read_configuration();
    lib_sound::sound_open();
    script_host::start_script_states();
    gfx::set_video_mode();

    uint32_t frame_deadline = 0;
    uint8_t late_frames = 0;
    for (;;) {
        bool active = runtime_flags & FLAG_ACTIVE;
        uint32_t now = SDL_GetTicks();
        if (active) {
            while (now < frame_deadline) {
                SDL_Delay(1);
                now = SDL_GetTicks();
            }
        } else if (frame_deadline > now) {
            SDL_Delay(frame_deadline - now);
        }
        frame_deadline += 20;
        bool drawn = false;
        if (!active) {
            late_frames = 0;
        } else if (SDL_GetTicks() < frame_deadline) {
            late_frames = 0;
            drawn = true;
        } else if (++late_frames > 29) {
            drawn = true;
            frame_deadline = SDL_GetTicks();
        }
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (handle_event(event))
                return 0;
        input::count_held_frames();
        input::publish(script_host::client_state());
        script_host::script_frame_step(script_host::client_state());
        if (script_host::server_state())
            script_host::script_frame_step(script_host::server_state());
        input::end_frame();
        if (drawn && (runtime_flags & FLAG_ACTIVE)) {
            script_host::client_draw();
            gfx::present_screen();
        }
    }
}
