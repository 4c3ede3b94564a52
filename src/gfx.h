// gfx.h: the video mode, the 640x480 logical screen and its presentation.
#pragma once
#include <SDL.h>
#include <cstdint>

namespace gfx {
void set_screen_scale(uint8_t scale);
uint8_t screen_scale();
void set_video_mode();
void present_screen();
SDL_Surface* logical_screen();
SDL_Surface* display_surface();
}  // namespace gfx
