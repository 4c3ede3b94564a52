// path_rules.h: which relative paths scripts may name for files they write or open.
#pragma once

namespace path_rules {
// False for a path that begins with '/' or '\\' or contains "..", ':' or '%'.
bool path_allowed(const char* path);
// The script error raised for a refused path.
extern const char* const kRefusedMessage;
}  // namespace path_rules
