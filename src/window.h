// window.h: the window at start-up: icon, caption, first mode, loading screen.
#pragma once
#include <SDL.h>

namespace window {
// Icon, caption "Brindlemark", the first mode at scale 1, hidden cursor and
// the "Loading" image on screen. The window is then active.
void init_window();

// Whether the game is drawn and paced by polling: from the start, and in
// fullscreen only while the window has the focus.
void set_active(bool active);
bool is_active();

// Reads XPM text (header, colour lines, pixel rows) into a new 8-bit surface
// whose index 0 is the colour key; nullptr for text it cannot read. The
// caller owns the result.
SDL_Surface* parse_xpm(const char* const* lines, int line_count);

// The built-in window icon as XPM text.
extern const char* const kIconXpm[];
extern const int kIconXpmLines;
}  // namespace window
