/*
 * Recognises temporary save names by their ending, the marker plus at least one decimal digit, and
 * turns both kinds of error value into text.
 */
#include "platform/game_files.h"

#include <cstring>

namespace game_files {
const char* const kTemporaryMarker = "%new";

bool is_temporary_name(const char* name) {
    // The last marker counts: "a%new1%new2" is judged by "2", and "a%new1%new" is refused for lack
    // of digits.
    const char* marker = nullptr;
    for (const char* p = std::strstr(name, kTemporaryMarker); p; p = std::strstr(p + 1, kTemporaryMarker))
        marker = p;
    if (!marker)
        return false;
    const char* digits = marker + std::strlen(kTemporaryMarker);
    if (!*digits)
        return false;
    for (; *digits; ++digits)
        if (*digits < '0' || *digits > '9')
            return false;
    return true;
}

const char* error_text(int error) {
    switch (error) {
    case kOutsideGameFolder:
        return "the name leads outside the game folder";
    case kSymbolicLink:
        return "symbolic links are not followed";
    case kNotRegularFile:
        return "not a regular file";
    // Values other than our negative ones are taken as errno's.
    default:
        return std::strerror(error);
    }
}
}  // namespace game_files
