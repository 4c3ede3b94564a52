#include "gfx.h"

#include "fatal.h"

namespace gfx {
namespace {
uint8_t scale = 1;
SDL_Surface* display = nullptr;
}  // namespace

void set_screen_scale(uint8_t s) { scale = s; }
uint8_t screen_scale() { return scale; }

void set_video_mode() {
    display = SDL_SetVideoMode(640, 480, 32, SDL_DOUBLEBUF);
    if (!display)
        fatal("SDL video error: %s\n", SDL_GetError());
}

void present_screen() { SDL_Flip(display); }
SDL_Surface* logical_screen() { return display; }
SDL_Surface* display_surface() { return display; }
}  // namespace gfx
