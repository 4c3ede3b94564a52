/*
 * Checks that game files are read and saved only inside the game folder, and that a save replaces
 * its target as a whole or not at all. The fixture makes a game folder, which is the working
 * directory, next to an outside folder with a file that must stay unread and unchanged. Reads go
 * through the data lookup or straight to open_below; saves go from begin_save through the stream
 * to end_save, which either puts the new file in place or drops it.
 */
#include "platform/game_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_search.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace {
// A game folder (the working directory) beside a folder outside it that
// holds what a hostile link would reach.
class GameFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "game" / "data");
        fs::create_directories(root_ / "outside");
        write(root_ / "outside" / "secret", "secret");
    }
    static void write(const fs::path& p, const std::string& bytes) {
        // A name without a folder has an empty parent, which is replaced by the working directory.
        fs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // The empty braces make the end-of-stream iterator. A missing file reads as an empty
        // string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The content read through the data lookup, or "error: <text>".
    static std::string lookup(const char* name) {
        data_search::Found found = data_search::open_data_file(name, "rb");
        if (!found.file)
            return std::string("error: ") + data_search::error_text(found.error);
        std::string text;
        // The int keeps a byte of 255 apart from EOF, which a char could not.
        for (int c; (c = std::fgetc(found.file)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(found.file);
        return text;
    }
    std::string outside() const { return (root_ / "outside").string(); }

    // The working directory becomes the sub-folder game, while path() is the folder above it,
    // where outside lies.
    fixture::TempFolder folder{"game"};
    // Initialised from folder, so it has to be declared after it.
    const fs::path root_ = folder.path();
};

const std::string kOutside = "error: the name leads outside the game folder";
}  // namespace

// Every way a name can lead outside: none may be read.
TEST_F(GameFiles, LinksLeadingOutsideAreRefused) {
    write("data/real.txt", "inside");
    // A link's target counts from the folder the link is in: from data, the first .. leads to game
    // and the second to the root above it.
    fs::create_symlink("../../outside/secret", "data/up.txt");
    fs::create_symlink(outside() + "/secret", "data/absolute.txt");
    fs::create_symlink(outside(), "data/sub");
    fs::create_symlink("/dev/zero", "data/device.txt");
    // base is searched first, so the lookups below meet this link before they reach data. The
    // alias cases show that a refused folder does not end the search.
    fs::create_symlink(outside(), "base");
    fs::create_symlink("real.txt", "data/alias.txt");
    fs::create_directories("data/deep");
    // A target with .. is allowed as long as it ends inside: from data/deep it leads to
    // data/real.txt.
    fs::create_symlink("../real.txt", "data/deep/back.txt");
    const std::pair<const char*, std::string> cases[] = {
        {"up.txt", kOutside},
        {"absolute.txt", kOutside},
        {"sub/secret", kOutside},
        {"secret", kOutside},  // through base/, which is a link to the outside
        {"device.txt", kOutside},
        {"alias.txt", "inside"},  // links that stay inside keep working
        {"deep/back.txt", "inside"},
        {"/etc/passwd", "error: No reverse or absolute folder navigation please."},
        {"../outside/secret", "error: No reverse or absolute folder navigation please."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(lookup(c.first), c.second);
    }
}

// Without the kernel's help every link is refused, inside or not.
TEST_F(GameFiles, TheLinkFreeFormRefusesEveryLink) {
    write("data/real.txt", "inside");
    fs::create_symlink("real.txt", "data/alias.txt");
    fs::create_symlink(outside(), "data/sub");
    int error = 0;
    // The third argument asks for the link-free form even where the kernel could check links
    // itself.
    int fd = game_files::open_below("data/real.txt", O_RDONLY, true, &error);
    EXPECT_GE(fd, 0);
    close(fd);
    // The first path has a link as its last part, the second has one as a folder on the way. The
    // alias is refused although it leads to a file inside.
    for (const char* path : {"data/alias.txt", "data/sub/secret"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(game_files::open_below(path, O_RDONLY, true, &error), -1);
        EXPECT_EQ(error, game_files::kSymbolicLink);
    }
    // Going up past the game folder is reported as leading outside, not as a link, since the path
    // holds none.
    EXPECT_EQ(game_files::open_below("data/../../outside/secret", O_RDONLY, true, &error), -1);
    EXPECT_EQ(error, game_files::kOutsideGameFolder);
    // Ordinary failures come through as plain errno values beside the module's own codes.
    EXPECT_EQ(game_files::open_below("data/missing", O_RDONLY, true, &error), -1);
    EXPECT_EQ(error, ENOENT);
}

// Folders, pipes and devices are not files; a folder hides nothing.
TEST_F(GameFiles, OnlyRegularFilesAreFound) {
    // A folder with the wanted name stands in base, the first place searched, and the lookup must
    // go on to the file in data.
    fs::create_directories("base/scores.dat");
    write("data/scores.dat", "data");
    fs::create_directories("data/Music");
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain
    // open would hang the test here.
    ASSERT_EQ(mkfifo("data/pipe", 0666), 0);
    EXPECT_EQ(lookup("scores.dat"), "data");
    EXPECT_EQ(lookup("Music"), "error: Is a directory");
    EXPECT_EQ(lookup("pipe"), "error: not a regular file") << "and the open did not wait for a writer";
    EXPECT_EQ(lookup(""), "error: Is a directory");
    EXPECT_FALSE(data_search::file_exists("data"));
}

// The failure named is the real one, not the bare name's absence.
TEST_F(GameFiles, FailuresNameTheRealCause) {
    write("data/init.lua", "x");
    write("data/Hero.bmp", "x");
    data_search::Found found = data_search::open_data_file("missing.lua", "rb");
    // When no candidate exists, the path reported is the bare name.
    EXPECT_STREQ(found.path, "missing.lua");
    EXPECT_EQ(found.error, ENOENT);
    EXPECT_EQ(data_search::open_image_file("Nobody", false).error, ENOENT);

    // Out of descriptors.
    std::vector<int> held;
    // Copies descriptor 0 until the process may open no more, which makes the next open fail with
    // EMFILE. This needs descriptor 0 to be open.
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    found = data_search::open_data_file("init.lua", "rb");
    data_search::Found image = data_search::open_image_file("Hero", false);
    // The descriptors are given back before the checks, so that only the two lookups run without
    // any to spare.
    for (int fd : held)
        close(fd);
    EXPECT_EQ(found.file, nullptr);
    EXPECT_EQ(found.error, EMFILE);
    EXPECT_EQ(image.file, nullptr);
    EXPECT_EQ(image.error, EMFILE);
}

TEST_F(GameFiles, AnUnreadableFileIsNotCalledMissing) {
    write("data/init.lua", "x");
    chmod("data/init.lua", 0);
    data_search::Found found;
    found = data_search::open_data_file("init.lua", "rb");
    // The superuser can read a file of mode 0, so the failure cannot be brought about there and
    // the test is skipped.
    if (found.file) {
        std::fclose(found.file);
        GTEST_SKIP() << "running with the power to read any file";
    }
    // base and the bare name hold no such file, yet the result names the candidate that exists and
    // its own error rather than ENOENT.
    EXPECT_STREQ(found.path, "data/init.lua");
    EXPECT_EQ(found.error, EACCES);
    write("base/init.lua", "base");
    EXPECT_EQ(lookup("init.lua"), "base") << "a readable earlier candidate is still taken";
}

TEST_F(GameFiles, SaveReplacesTheTargetOnlyWhenKept) {
    fs::create_directories("base");
    write("base/save.dat", "old");
    // A new file commonly gets 0644, so 0640 at the end shows that the mode was carried over from
    // the old file.
    chmod("base/save.dat", 0640);
    int error = 0;
    game_files::Save* save = game_files::begin_save("base/save.dat", "wb", &error);
    ASSERT_NE(save, nullptr);
    std::fputs("new", game_files::save_stream(save));
    // Pushes the text out of the stream's buffer. Otherwise the old content below could merely
    // mean that nothing had been written yet.
    std::fflush(game_files::save_stream(save));
    EXPECT_EQ(read("base/save.dat"), "old") << "readers see the old file while the save is open";
    EXPECT_TRUE(game_files::end_save(save, true));
    EXPECT_EQ(read("base/save.dat"), "new");
    struct stat st;
    ASSERT_EQ(stat("base/save.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

    save = game_files::begin_save("base/save.dat", "wb", &error);
    ASSERT_NE(save, nullptr);
    std::fputs("half", game_files::save_stream(save));
    // A dropped save returns false, although nothing went wrong.
    EXPECT_FALSE(game_files::end_save(save, false));
    EXPECT_EQ(read("base/save.dat"), "new");
    // Only save.dat may be left. This count has to come before the sub-folder is made below.
    EXPECT_EQ(std::distance(fs::directory_iterator("base"), fs::directory_iterator()), 1) << "no temporary left";

    // A target that is a folder is refused at the start, and a missing parent folder is not
    // created.
    fs::create_directories("base/folder");
    EXPECT_EQ(game_files::begin_save("base/folder", "wb", &error), nullptr);
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(game_files::begin_save("base/nowhere/x", "wb", &error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

// A save never writes through a link: not through base/ itself, not through
// a folder link, and a link in the target's place is replaced, not followed.
TEST_F(GameFiles, SavesNeverWriteOutside) {
    fs::create_directories("base");
    // One link stands in the place of the file to be saved, the other in the place of a folder on
    // the way; the first is replaced, the second refused.
    fs::create_symlink(outside() + "/secret", "base/save.dat");
    fs::create_symlink(outside(), "base/sub");
    int error = 0;
    game_files::Save* save = game_files::begin_save("base/save.dat", "wb", &error);
    ASSERT_NE(save, nullptr);
    std::fputs("mine", game_files::save_stream(save));
    EXPECT_TRUE(game_files::end_save(save, true));
    EXPECT_EQ(read(root_ / "outside" / "secret"), "secret");
    EXPECT_FALSE(fs::is_symlink("base/save.dat"));
    EXPECT_EQ(read("base/save.dat"), "mine");

    EXPECT_EQ(game_files::begin_save("base/sub/secret", "wb", &error), nullptr);
    EXPECT_EQ(error, game_files::kOutsideGameFolder);
    // remove_all deletes links themselves and not what they lead to, so the outside folder
    // survives for the last checks.
    fs::remove_all("base");
    fs::create_symlink(outside(), "base");
    EXPECT_EQ(game_files::begin_save("base/secret", "wb", &error), nullptr);
    EXPECT_EQ(error, game_files::kOutsideGameFolder);
    EXPECT_EQ(read(root_ / "outside" / "secret"), "secret");
    // Only the secret itself is there, so the refused saves left no temporary file outside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "outside"), fs::directory_iterator()), 1);
}

TEST_F(GameFiles, LeftoverTemporariesAreRemovedButOpenSavesKept) {
    write("base/save.dat", "old");
    // A temporary is named after its target with %new and digits. The two keep files below come
    // close, with letters or nothing after %new, and must stay.
    write("base/save.dat%new123", "crashed");
    write("base/sub/deep.dat%new7", "crashed");
    write("base/keep%newer", "not ours");
    write("base/keep%new", "not ours");
    int error = 0;
    // Opened before the clean-up, so that its temporary is present while the leftovers are
    // removed.
    game_files::Save* open_save = game_files::begin_save("base/live.dat", "wb", &error);
    ASSERT_NE(open_save, nullptr);
    // Works down into sub-folders too, as the file in base/sub shows.
    game_files::discard_unfinished_saves("base");
    EXPECT_FALSE(fs::exists("base/save.dat%new123"));
    EXPECT_FALSE(fs::exists("base/sub/deep.dat%new7"));
    EXPECT_TRUE(fs::exists("base/keep%newer"));
    EXPECT_TRUE(fs::exists("base/keep%new"));
    EXPECT_EQ(read("base/save.dat"), "old");
    // Writing and keeping the save after the clean-up shows that its temporary was still there to
    // be moved into place.
    std::fputs("live", game_files::save_stream(open_save));
    EXPECT_TRUE(game_files::end_save(open_save, true));
    EXPECT_EQ(read("base/live.dat"), "live");
}
