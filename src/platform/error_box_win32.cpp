// The fatal-error box on Windows.
#include <windows.h>

#include "platform/platform.h"

void show_error_box(const char* caption, const char* message) {
    MessageBoxA(nullptr, message, caption, MB_ICONERROR | MB_OK);
}
