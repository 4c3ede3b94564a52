// window.h: the window at start-up: icon, caption, first mode, loading screen.
#pragma once

namespace window {
void init_window();
}
