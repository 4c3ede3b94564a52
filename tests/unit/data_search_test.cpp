/*
 * Checks in which folder a file is found and which path is reported for it. The tests lay out
 * small files in a temporary working folder, then ask for a name through the general lookup, the
 * opening lookup or the image lookup. The general lookup depends on a module-wide switch that puts
 * wiidata before data, while the image lookup takes its choice as an argument.
 */
#include "data_search.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {
class DataSearch : public ::testing::Test {
protected:
    fixture::TempFolder dir;
};

// One folder layout and the path the lookup must give for f.txt in it.
struct LookupCase {
    const char* present;  // folders holding the file, space separated
    bool high_detail_first;
    const char* expected;
};
}  // namespace

TEST_F(DataSearch, FolderOrder) {
    // base comes first whatever the switch says; the switch only swaps data and wiidata, and the
    // bare name comes last. A file that is nowhere still gives its bare name, and "." puts the
    // file in the working folder itself, where data wins over it.
    const LookupCase cases[] = {
        {"base data wiidata", false, "base/f.txt"},
        {"data wiidata", false, "data/f.txt"},
        {"data wiidata", true, "wiidata/f.txt"},
        {"wiidata", false, "wiidata/f.txt"},
        {"base wiidata", true, "base/f.txt"},
        {"data", true, "data/f.txt"},
        {"", false, "f.txt"},
        {". data", false, "data/f.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.present) + (c.high_detail_first ? " wiidata first" : ""));
        // Files of the previous case would otherwise be found in this one.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        std::string folders = c.present;
        // Splits the list at its spaces. For "data wiidata" the words span 0 to 4 and 5 to 12,
        // then start is 13 and the loop ends. An empty list makes no file at all.
        for (size_t start = 0; start < folders.size();) {
            size_t end = folders.find(' ', start);
            if (end == std::string::npos)
                end = folders.size();
            dir.write(folders.substr(start, end - start) + "/f.txt", "x");
            start = end + 1;
        }
        data_search::set_high_detail_first(c.high_detail_first);
        EXPECT_EQ(data_search::data_search("f.txt"), c.expected);
    }
}

TEST_F(DataSearch, BareNameIsOpenedFromTheWorkingFolderAndSubFoldersWork) {
    dir.write("here.txt", "x");
    dir.write("data/sub/deep.txt", "x");
    // The same text comes back whether or not the bare file exists, so only file_exists tells the
    // two apart.
    EXPECT_EQ(data_search::data_search("here.txt"), "here.txt");
    EXPECT_TRUE(data_search::file_exists(data_search::data_search("here.txt").c_str()));
    EXPECT_FALSE(data_search::file_exists(data_search::data_search("absent.txt").c_str()));
    EXPECT_EQ(data_search::data_search("sub/deep.txt"), "data/sub/deep.txt");
    EXPECT_EQ(data_search::data_search("Sub/deep.txt"), "Sub/deep.txt") << "no case folding";
}

TEST_F(DataSearch, EachLookupOwnsItsResult) {
    dir.write("data/a.txt", "a");
    dir.write("base/a-much-longer-name-that-would-grow-a-shared-buffer.txt", "b");
    // Both results are held at once: the second, longer path must leave the first one's text and
    // stream untouched.
    data_search::Found first = data_search::open_data_file("a.txt", "rb");
    data_search::Found second =
        data_search::open_data_file("a-much-longer-name-that-would-grow-a-shared-buffer.txt", "rb");
    // The streams are read and closed below, which a null one would not survive, so the test stops
    // here on failure. Closing them is the caller's task.
    ASSERT_TRUE(first.file && second.file);
    EXPECT_STREQ(first.path, "data/a.txt");
    EXPECT_STREQ(second.path, "base/a-much-longer-name-that-would-grow-a-shared-buffer.txt");
    EXPECT_EQ(std::fgetc(first.file), 'a');
    std::fclose(first.file);
    std::fclose(second.file);
}

TEST_F(DataSearch, ImageLookupFolderBeforeExtension) {
    dir.write("base/x.pbm", "x");
    dir.write("data/x.bmp", "x");
    dir.write("wiidata/hi.bmp", "x");
    dir.write("data/hi.pbm", "x");
    dir.write("wiidata/only.bmp", "x");
    dir.write("plain", "x");
    std::string path;
    // The folder decides before the extension: base/x.pbm is taken although data holds a .bmp.
    ASSERT_TRUE(data_search::image_search("x", false, &path));
    EXPECT_EQ(path, "base/x.pbm");
    ASSERT_TRUE(data_search::image_search("hi", true, &path));
    EXPECT_EQ(path, "wiidata/hi.bmp");
    ASSERT_TRUE(data_search::image_search("hi", false, &path));
    EXPECT_EQ(path, "data/hi.pbm");
    // Without high detail, wiidata is not searched for images at all, whereas the general lookup
    // would still try it last.
    EXPECT_FALSE(data_search::image_search("only", false, &path));
    EXPECT_TRUE(data_search::image_search("only", true, &path));
    data_search::set_high_detail_first(true);  // plays no part in image lookup
    ASSERT_TRUE(data_search::image_search("hi", false, &path));
    EXPECT_EQ(path, "data/hi.pbm");
    EXPECT_FALSE(data_search::image_search("plain", true, &path)) << "the bare name is never tried";
}
