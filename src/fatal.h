// fatal.h: the one way the runtime reports an unrecoverable error.
#pragma once
#include <lua.hpp>

// Writes the message to standard error, shows it in a modal box captioned
// "Error" and exits with status 1. Texts obtained at run time go through "%s".
// After a quit request (a signal, the close button) it ends as a quit does:
// the error is then that request's interruption of the running script.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by the shutdown routine: from then on the process is already
// exiting, so fatal reports its message (only when no error was reported
// before: the first error of the game's end is the one shown) and, when it
// comes from a finaliser of the state being closed (see
// fatal_closing_state), unwinds into that state's closing, which goes on;
// otherwise it flushes the streams and ends at once.
void fatal_exit_started();
// The state whose lua_close is running (nullptr when none).
void fatal_closing_state(lua_State* L);
// Whether fatal was called after fatal_exit_started: the shutdown then ends
// with status 1.
bool fatal_failed_in_shutdown();

// True once fatal has ended the game's run: an error before the shutdown
// began (the scripts may have stopped half-way through something).
bool fatal_error_reported();
