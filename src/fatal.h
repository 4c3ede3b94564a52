// fatal.h: the one way the runtime reports an unrecoverable error.
#pragma once

// Writes the message to standard error, shows it in a modal box captioned
// "Error" and exits with status 1. Texts obtained at run time go through "%s".
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by the shutdown routine: from then on the process is already
// exiting, so fatal only writes its message and ends at once (a second exit
// would be undefined).
void fatal_exit_started();

// True once fatal has been called: the game is ending because of an error.
bool fatal_error_reported();
