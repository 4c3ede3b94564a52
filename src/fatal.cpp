#include "fatal.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace {
bool exiting = false;
bool error_reported = false;

// A fullscreen SDL window holds the keyboard and the pointer and covers the
// box, which could then never be dismissed.
void leave_fullscreen() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Surface* display = SDL_GetVideoSurface();
    if (display && (display->flags & SDL_FULLSCREEN))
        SDL_WM_ToggleFullScreen(display);
}
}  // namespace

void fatal_exit_started() { exiting = true; }

bool fatal_error_reported() { return error_reported; }

void fatal(const char* format, ...) {
    error_reported = true;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);  // the list is consumed by the first formatting
    int count = std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    if (exiting) {
        va_end(again);
        std::_Exit(1);
    }
    exiting = true;
    {
        std::vector<char> message(count > 0 ? static_cast<size_t>(count) + 1 : 1, '\0');
        if (count > 0)
            std::vsnprintf(message.data(), message.size(), format, again);
        va_end(again);
        leave_fullscreen();
        show_error_box("Error", message.data());
    }
    std::exit(1);
}
