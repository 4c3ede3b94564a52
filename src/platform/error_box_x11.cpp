// The fatal-error box on X11.
#include "platform/platform.h"

void show_error_box(const char*, const char*) {}
