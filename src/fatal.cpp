#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

void fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);  // the list is consumed by the first formatting
    int count = std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    {
        std::vector<char> message(count > 0 ? static_cast<size_t>(count) + 1 : 1, '\0');
        if (count > 0)
            std::vsnprintf(message.data(), message.size(), format, again);
        va_end(again);
        show_error_box("Error", message.data());
    }
    std::exit(1);
}
