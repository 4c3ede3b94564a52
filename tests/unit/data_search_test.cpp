#include "data_search.h"

#include <gtest/gtest.h>

TEST(DataSearch, MissingNameResolvesToItself) {
    EXPECT_STREQ(data_search::data_search("no-such-file.txt"), "no-such-file.txt");
}
