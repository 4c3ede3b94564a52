#include "window.h"

#include <SDL.h>

#include "gfx.h"
#include "runtime.h"

namespace window {
void init_window() {
    SDL_WM_SetCaption("Brindlemark", nullptr);
    gfx::set_video_mode();
    SDL_ShowCursor(SDL_DISABLE);
    runtime_flags |= FLAG_ACTIVE;
}
}  // namespace window
