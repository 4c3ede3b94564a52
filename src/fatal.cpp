#include "fatal.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "quit_signal.h"

namespace {
bool error_reported = false;
// The box shows the start of a long message (the whole of it goes to
// standard error): laying out megabytes of text would keep it from ever
// appearing.
constexpr size_t kBoxTextLimit = 4096;
const char kCutMark[] = "\n...";

bool shutting_down = false;
bool failed_in_shutdown = false;
lua_State* closing_state = nullptr;
// Static, so that nothing with a destructor lives in fatal's frame when it
// unwinds into a closing state.
char box_text[kBoxTextLimit + sizeof kCutMark];

// A fullscreen SDL window holds the keyboard and the pointer and covers the
// box, which could then never be dismissed.
void leave_fullscreen() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Surface* display = SDL_GetVideoSurface();
    if (display && (display->flags & SDL_FULLSCREEN))
        SDL_WM_ToggleFullScreen(display);
}

void format_box_text(const char* format, va_list args) {
    int count = std::vsnprintf(box_text, kBoxTextLimit + 1, format, args);
    if (count < 0)
        box_text[0] = '\0';
    else if (static_cast<size_t>(count) > kBoxTextLimit)
        std::memcpy(box_text + kBoxTextLimit, kCutMark, sizeof kCutMark);
}
}  // namespace

void fatal_exit_started() { shutting_down = true; }
void fatal_closing_state(lua_State* L) { closing_state = L; }
bool fatal_failed_in_shutdown() { return failed_in_shutdown; }

bool fatal_error_reported() { return error_reported; }

void fatal(const char* format, ...) {
    // A script interrupted by a quit request ends as the quit does.
    if (!shutting_down && quit_signal::requested())
        std::exit(0);
    // The first error of the game's end is its report: the one that ended
    // the game, or the first while the states close. What fails after it is
    // most often its consequence, and the box and the last line of standard
    // error keep showing the same message.
    bool first = !error_reported && !failed_in_shutdown;
    if (shutting_down)
        failed_in_shutdown = true;
    else
        error_reported = true;
    if (first) {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);  // the list is consumed by the first formatting
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fflush(stderr);
        format_box_text(format, again);
        va_end(again);
        leave_fullscreen();
        show_error_box("Error", box_text);
    }
    if (!shutting_down)
        std::exit(1);
    // Already exiting: a second exit would be undefined. The closing goes on
    // after the failed finaliser, and the shutdown ends with status 1.
    if (lua_State* L = closing_state) {
        lua_pushliteral(L, "fatal error while closing");
        lua_error(L);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}
