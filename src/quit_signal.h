// quit_signal.h: quit requests that arrive while a script may be running.
// A termination signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1) or the
// window's close button interrupts the running script with the error
// "interrupted", as the stock interpreter does for Ctrl-C, and the game ends
// as for a quit; a second signal ends the process at once.
#pragma once
#include <lua.hpp>

namespace quit_signal {
// Installs the handlers (after SDL_Init, replacing SDL's own) and ignores
// SIGPIPE.
void install();
// The script states a quit request interrupts (at most three at a time).
void watch(lua_State* L);
void unwatch(lua_State* L);
// Whether a quit has been asked for by a signal or by the close button.
bool requested();
// The frame loop calls this at the start of every pass: the watch for a
// close button pressed during a stuck script starts again from here.
void frame_begun();
// Called once the process is on its way out: no more interruptions.
void stop_watching();
// A file descriptor that becomes readable when a signal arrives, for a
// wait that must end on one (the error box); -1 where there is none.
int wake_fd();
}  // namespace quit_signal
