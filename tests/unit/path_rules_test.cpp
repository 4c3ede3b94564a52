/*
 * Runs a table of paths through path_allowed and compares each answer with the expected one.
 */
#include "path_rules.h"

#include <gtest/gtest.h>

struct PathCase {
    const char* path;
    bool allowed;
};
// A double dot is refused even inside a name such as a..b, while single dots and the empty path
// pass.
const PathCase kPaths[] = {
    {"save.dat", true},  {"sub/x.dat", true},   {"a.b.c", true}, {"x/./y", true}, {"../x", false},
    {"sub/../x", false}, {"a..b", false},       {"C:x", false},  {"/x", false},   {"\\x", false},
    {"100%.txt", false}, {"sub\\..\\x", false}, {"", true},
};

TEST(PathRules, TableOfPaths) {
    for (const auto& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_rules::path_allowed(c.path), c.allowed);
    }
}
