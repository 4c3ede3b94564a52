// The start-up order and the frame loop.
#include "main.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "config.h"
#include "data_search.h"
#include "fatal.h"
#include "file_io.h"
#include "frame_clock.h"
#include "gfx.h"
#include "input.h"
#include "lib_surface.h"
#include "noise.h"
#include "quit_signal.h"
#include "runtime.h"
#include "script_host.h"
#include "sound.h"
#include "window.h"

namespace {
// Started outside any game, the first failure would be the missing loading
// image, which tells a newcomer nothing.
void refuse_empty_folder() {
    std::error_code ignored;
    if (std::filesystem::exists("Config.lua", ignored) || std::filesystem::exists("data", ignored))
        return;
    fatal("%s",
          "There is no game in this folder: it has no Config.lua and no data folder.\n"
          "Start brindlemark from inside a game's folder, or make a new game with\n"
          "tools/new-game.sh DIR in the Brindlemark repository and start it there.\n");
}

// Runs on every exit once registered: the normal end, fatal, and the
// interpreter's panic exit.
void runtime_shutdown() {
    fatal_exit_started();
    quit_signal::stop_watching();
    sound::close_device();
    script_host::close_script_states();
    SDL_Quit();
    // A finaliser failed while the states closed: the exit is already under
    // way with status 0, and only this way can it end with 1.
    if (fatal_failed_in_shutdown()) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}
}  // namespace

namespace {
// Without a display SDL falls back on drawing the game as characters on the
// terminal, which nobody asks for by accident.
void refuse_text_mode_video() {
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((std::strcmp(name, "aalib") == 0 || std::strcmp(name, "caca") == 0) && !(chosen && *chosen)) {
        SDL_Quit();  // gives the terminal back first
        fatal("%s", "No display: set DISPLAY, or SDL_VIDEODRIVER=dummy to run without one\n");
    }
}
}  // namespace

int game_main() {
    // Prints reach a terminal or a pipe at once, in order with the errors.
    // Microsoft's C runtime buffers a line-buffered stream fully.
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
    // Outside a game folder nothing below could give a helpful message.
    refuse_empty_folder();
    // Everything after this draws, plays or reads the keyboard through SDL.
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE) < 0)
        fatal("SDL failed to initialize properly: %s\n", SDL_GetError());
    // Not on a terminal in characters, unless the person asked for that.
    refuse_text_mode_video();
    // From here on every exit, fatal ones too, closes what was opened.
    std::atexit(runtime_shutdown);
    // A quit signal ends the game cleanly, even during a stuck script.
    quit_signal::install();
    // The player sees the window and the loading image before any script runs.
    window::init_window();
    // Joystick events on; a held key is one press, not a stream of them.
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_EnableKeyRepeat(0, 0);
    // The noise sound differs from run to run.
    noise::seed(static_cast<uint32_t>(std::time(nullptr)));
    // The start-up is watched as a pass is.
    quit_signal::frame_begun();
    // Config.lua, then each of its settings to the module it is for.
    const config::Settings settings = config::read_configuration();
    gfx::set_screen_scale(settings.scale);
    gfx::set_fullscreen(settings.fullscreen);
    lib_surface::set_high_detail(settings.high_detail);
    data_search::set_high_detail_first(settings.high_detail_folder_first);
    input::set_key_bindings(settings.key_bindings);
    // The scripts may start music in GAME:Init.
    sound::open_device();
    // Saves an earlier run left unfinished are removed before any script reads base/.
    file_io::discard_unfinished_saves();
    // init.lua and GAME:Init in the client state, then in the server state.
    script_host::start_script_states();
    // The configured scale and fullscreen take effect only now, after the loading image.
    gfx::set_video_mode();

    const frame_clock::Clock clock{SDL_GetTicks, SDL_Delay};
    frame_clock::Pacing pacing;
    for (;;) {
        if (quit_signal::requested())
            return 0;
        quit_signal::frame_begun();
        bool drawn = frame_clock::begin_frame(pacing, window::is_active(), clock);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (runtime::handle_event(event))
                return 0;
        runtime::run_game_frame(drawn);
    }
}
