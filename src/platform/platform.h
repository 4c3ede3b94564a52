// platform.h: what the runtime needs from the desktop it runs on.
#pragma once

// Shows a modal box with an error icon and one OK button; returns when it is
// dismissed. Does nothing when no display can be opened.
void show_error_box(const char* caption, const char* message);
