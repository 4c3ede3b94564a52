/*
 * Tests the text alone, without touching the disk: even "a..b" is refused, and an empty path
 * passes.
 */
#include "path_rules.h"

#include <cstring>

namespace path_rules {
const char* const kRefusedMessage = "No reverse or absolute folder navigation please.";

bool path_allowed(const char* path) {
    if (path[0] == '/' || path[0] == '\\')
        return false;
    return std::strstr(path, "..") == nullptr && std::strpbrk(path, ":%") == nullptr;
}
}  // namespace path_rules
