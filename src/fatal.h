// fatal.h: the one way the runtime reports an unrecoverable error.
#pragma once

// Writes the message to standard error, shows it in a modal box captioned
// "Error" and exits with status 1. Texts obtained at run time go through "%s".
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
