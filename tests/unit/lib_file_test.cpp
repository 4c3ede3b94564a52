/*
 * Runs Lua snippets against the game's io library and checks their results, their errors and the
 * bytes left on disk. Many tests walk a table of cases, writing an input file or reading back what
 * the script saved in base. run() gives the error message or an empty string, so comparing it with
 * "" checks for success. A written file takes its place when it is closed or collected, so a
 * script closes or drops it before the test reads it back. The round trip of numbers calls file_io
 * directly, without Lua.
 */
#include "lib_file.h"
#include "file_io.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.h"

namespace fs = std::filesystem;

namespace {
// Each test runs in a fresh game folder (cwd) inside a scratch parent, with a
// state holding the libraries the game's states get.
class FileLib : public ::testing::Test {
protected:
    std::string run(const std::string& code) { return state.run(code); }
    std::string eval(const std::string& code) { return state.eval(code); }

    static void write_file(const fs::path& p, const std::string& bytes) {
        // A bare file name has an empty parent path, which cannot be created, so the current
        // folder stands in.
        fs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read_file(const fs::path& p) {
        // A missing file reads as an empty string too, so comparing with "" does not prove that
        // the file exists.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared before the state so that it is destroyed after it: files the state closes while
    // shutting down still have their folder.
    fixture::TempFolder folder{"game"};
    fixture::ScriptState state{script_host::Role::server};
    lua_State* L = state.L;
    const fs::path root_ = folder.path();
};

// Lua may put the script position in front of an error message, so messages are compared by their
// end. The size test comes first because the subtraction would wrap for a shorter string.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const kRefused = "No reverse or absolute folder navigation please.";
const char* const kNoOperation = "No read or write operation given; Cannot open file.";
}  // namespace

TEST_F(FileLib, ConstantsAndType) {
    EXPECT_EQ(run("assert(IO.READ == 1 and IO.WRITE == 2 and IO.TEXT == 4)"
                  "assert(ENDIAN.BIG == true and ENDIAN.LITTLE == false and ENDIAN.NATIVE == nil)"
                  "assert(SEEK.SET == 0 and SEEK.CUR == 1 and SEEK.END == 2)"
                  "assert(SIGNED == false and UNSIGNED == true)"
                  "local f = io.open('x', IO.READ)"
                  "local mt = getmetatable(f)"
                  "assert(mt.__index == mt and type(mt.__gc) == 'function' and not rawequal(mt.__gc, mt.close))"
                  "for _, m in ipairs{'lines','getnum','getstr','putnum','putstr','seek','tell'} do"
                  "  assert(type(mt[m]) == 'function', m) end"),
              "");
}

struct ModeCase {
    const char* path;
    unsigned mode;
    const char* letters;
};
// Mode bits are 1 read, 2 write, 4 text and 8 binary. Without the last two the name decides:
// ending in txt, with or without a dot, or in .log, in upper or lower case, makes it text, so
// mytxt gives r but tx gives rb. Binary beats text, as 2 + 4 + 8 gives wb.
const ModeCase kModes[] = {
    {"save.dat", 2, "wb"},   {"notes.txt", 2, "w"},  {"NOTES.TXT", 1, "r"},      {"mytxt", 1, "r"},
    {"a.txt", 1 + 8, "rb"},  {"x.bin", 1 + 4, "r"},  {"game.Log", 1, "r"},       {"tx", 1, "rb"},
    {"x.bin", 1 + 2, "rwb"}, {"n.txt", 1 + 2, "rw"}, {"n.txt", 2 + 4 + 8, "wb"},
};

TEST_F(FileLib, ModeLetters) {
    for (const auto& c : kModes) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.mode));
        // Room for the longest result, rwb, and its terminator.
        char letters[4];
        file_io::open_mode(c.path, c.mode, letters);
        EXPECT_STREQ(letters, c.letters);
    }
}

TEST_F(FileLib, ModeWithoutReadOrWriteIsRefusedBeforeThePath) {
    // The first path is forbidden too, but the complaint must be about the mode, so the mode is
    // checked first. In the last call 256 + 4 = 260 keeps 4 in its low 8 bits, which is text
    // without read or write.
    for (const char* call : {"io.open('../x', 0)", "io.open('x', IO.TEXT)", "io.open('x', 256 + IO.TEXT)"}) {
        SCOPED_TRACE(call);
        EXPECT_TRUE(ends_with(run(call), kNoOperation));
    }
    // Only the low 8 bits count.
    write_file("data/x", "A");
    EXPECT_EQ(eval("return io.open('x', 256 + IO.READ):getstr(1)"), "A");
    EXPECT_NE(run("io.open(nil, IO.READ)").find("bad argument #1 to 'open'"), std::string::npos);
    EXPECT_NE(run("io.open('x', 'r')").find("bad argument #2 to 'open'"), std::string::npos);
}

struct PathCase {
    const char* path;
    bool allowed;
};
// Two dots in a row are refused even inside a name such as a..b, as are a colon, a percent sign
// and a slash or backslash at the start. Single dots, spaces and a slash further in are allowed.
const PathCase kPaths[] = {
    {"../x", false},   {"sub/../x", false}, {"a..b", false},     {"C:x", false},     {"/x", false},
    {"\\x", false},    {"100%.txt", false}, {"sub/x.dat", true}, {"save.dat", true}, {"a.b.c", true},
    {"x y.txt", true}, {".hidden", true},   {"sub/.x", true},
};

TEST_F(FileLib, PathRulesForOpenAndExists) {
    // Files that the refused paths would reach, so a leak would show.
    write_file(root_ / "x", "outside");
    write_file("x", "cwd");
    write_file("a..b", "dots");
    // Opening for writing does not create sub-folders, so the allowed sub/ rows need this one.
    fs::create_directories("base/sub");
    for (const auto& c : kPaths) {
        SCOPED_TRACE(c.path);
        // Long brackets keep Lua from reading the backslash in a path as an escape.
        std::string quoted = "[[" + std::string(c.path) + "]]";
        if (c.allowed) {
            EXPECT_EQ(eval("return io.exists(" + quoted + ")"), "false");
            EXPECT_EQ(run("local f = io.open(" + quoted + ", IO.WRITE) f:putstr('ok') f:close()"), "");
            EXPECT_EQ(read_file(fs::path("base") / c.path), "ok");
            EXPECT_EQ(eval("return io.exists(" + quoted + ")"), "true");
            EXPECT_EQ(eval("return io.open(" + quoted + ", IO.READ):getstr(9)"), "ok");
        } else {
            // io.open raises an error for a refused path, while io.exists just answers false, even
            // for files that are there.
            for (const char* mode : {"IO.READ", "IO.WRITE"})
                EXPECT_TRUE(ends_with(run("io.open(" + quoted + ", " + mode + ")"), kRefused));
            EXPECT_EQ(eval("return io.exists(" + quoted + ")"), "false");
        }
    }
}

TEST_F(FileLib, ReadsFollowTheFolderOrderAndWritesGoToBase) {
    write_file("data/both", "data");
    write_file("base/both", "base");
    write_file("wiidata/wii", "wii");
    write_file("here", "cwd");
    EXPECT_EQ(eval("return io.open('both', IO.READ):getstr(9)"), "base");
    EXPECT_EQ(eval("return io.open('wii', IO.READ):getstr(9)"), "wii");
    EXPECT_EQ(eval("return io.open('here', IO.READ):getstr(9)"), "cwd");
    EXPECT_EQ(eval("return io.exists('here')"), "true");
    // The write does not go to the file the read found: it makes a new base/here.
    EXPECT_EQ(run("local f = io.open('here', IO.WRITE) f:putstr('new') f:close()"), "");
    EXPECT_EQ(read_file("base/here"), "new");
    EXPECT_EQ(read_file("here"), "cwd");
}

TEST_F(FileLib, MissingFileGivesAClosedObject) {
    // A failed open raises nothing and gives an object whose methods return no values at all,
    // hence the select('#') tests. Even getnum(3), an error on an open file, stays quiet, because
    // being closed is checked before the count.
    EXPECT_EQ(run("local f = io.open('missing', IO.READ)"
                  "assert(type(f) == 'userdata')"
                  "assert(select('#', f:tell()) == 0 and select('#', f:getnum(1)) == 0)"
                  "assert(select('#', f:getstr(4)) == 0 and select('#', f:seek()) == 0)"
                  "assert(select('#', f:putnum(1, 1)) == 0 and select('#', f:getnum(3)) == 0)"
                  "for l in f:lines() do error('a line') end "
                  "f:close() f:close()"
                  "assert(io.exists('missing') == false)"),
              "");
}

TEST_F(FileLib, BaseIsCreatedButNeverASubFolder) {
    EXPECT_EQ(run("local f = io.open('sub/x', IO.WRITE) assert(f:tell() == nil)"), "");
    EXPECT_FALSE(fs::exists("base/sub"));
    EXPECT_EQ(run("local f = io.open('save.dat', IO.WRITE) f:putnum(7, 1) f:close()"), "");
    EXPECT_EQ(read_file("base/save.dat"), "\x07");
}

TEST_F(FileLib, ReadWriteOpensTheBaseFileForReading) {
    write_file("base/rw.dat", "old");
    write_file("data/rw.dat", "data");
    // With both bits the mode letters begin with r, so the file is opened for reading: putstr
    // changes nothing, and the seek back to 0 lets getstr read the old text.
    EXPECT_EQ(eval("local f = io.open('rw.dat', IO.READ + IO.WRITE) f:putstr('new') f:seek(0, SEEK.SET)"
                   "return f:getstr(9)"),
              "old");
    EXPECT_EQ(read_file("base/rw.dat"), "old");
}

struct GetnumCase {
    std::string bytes;
    int count;
    const char* order;  // third argument of io.open
    const char* extra;  // further argument of getnum
    const char* value;
};
// Bytes 12 34 are 0x1234 = 4660 in big order and 0x3412 = 13330 in little order, which nil also
// selects; a true value such as 'yes' means big. Results are signed even with UNSIGNED: ff is -1,
// not 255. Too few bytes give nil. Strings holding a zero byte need an explicit length, as a plain
// literal would end there.
const GetnumCase kGetnum[] = {
    {"\x12\x34", 2, "ENDIAN.BIG", "", "4660"},
    {"\x12\x34", 2, "ENDIAN.LITTLE", "", "13330"},
    {"\x12\x34", 2, "nil", "", "13330"},
    {"\x12\x34", 2, "'yes'", "", "4660"},
    {"\xff", 1, "nil", "", "-1"},
    {"\xff\xff", 2, "ENDIAN.BIG", "", "-1"},
    {"\xff\xff\xff\xff", 4, "nil", "", "-1"},
    {"\xff", 1, "nil", ", UNSIGNED", "-1"},
    {"\xff\xff", 2, "nil", ", UNSIGNED", "-1"},
    {"\xff\xff\xff\xff", 4, "ENDIAN.BIG", ", UNSIGNED", "-1"},
    {"\x7f", 1, "nil", ", SIGNED", "127"},
    {std::string("\x80", 1), 1, "nil", "", "-128"},
    {std::string("\x00\x80", 2), 2, "nil", "", "-32768"},
    {std::string("\x7f\xff\xff\xff", 4), 4, "ENDIAN.BIG", "", "2147483647"},
    {std::string("\x00\x00\x00\x80", 4), 4, "ENDIAN.LITTLE", "", "-2147483648"},
    {"\x12\x34\x56\x78", 4, "ENDIAN.BIG", "", "305419896"},
    {"\x12\x34\x56\x78", 4, "nil", "", "2018915346"},
    {"\x12", 2, "nil", "", "nil"},
    {"\x12\x34\x56", 4, "ENDIAN.BIG", "", "nil"},
    {"", 1, "nil", "", "nil"},
};

TEST_F(FileLib, GetnumByteOrders) {
    for (const auto& c : kGetnum) {
        SCOPED_TRACE(std::string(c.order) + " count " + std::to_string(c.count) + c.extra);
        write_file("data/n.bin", c.bytes);
        EXPECT_EQ(eval(std::string("return io.open('n.bin', IO.READ, ") + c.order + "):getnum(" +
                       std::to_string(c.count) + c.extra + ")"),
                  c.value);
    }
}

TEST_F(FileLib, NumberCountsOtherThan124AreErrors) {
    write_file("data/n.bin", "12345678");
    // 0/0 is not a number. 2^40 + 1 would become the valid count 1 if it were cut to 32 bits, so
    // the check must come before narrowing.
    for (const char* count : {"0", "3", "8", "-1", "0/0", "2^40 + 1"}) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(ends_with(run(std::string("io.open('n.bin', IO.READ):getnum(") + count + ")"),
                              "getnum bytes must be 1, 2, or 4!"));
        EXPECT_TRUE(ends_with(run(std::string("io.open('o.bin', IO.WRITE):putnum(1, ") + count + ")"),
                              "putnum bytes must be 1, 2, or 4!"));
    }
}

struct PutnumCase {
    const char* value;
    int count;
    const char* order;
    std::string bytes;
};
// Values are rounded to the nearest integer, halves to even (2.5 gives 2), and their low bytes are
// kept: 300 = 0x12C stores 2c in one byte, and the low 32 bits of 2^53 are zero. Infinity stores
// zeros.
const PutnumCase kPutnum[] = {
    {"300", 1, "nil", "\x2c"},
    {"-1", 2, "nil", "\xff\xff"},
    {"-1", 4, "ENDIAN.BIG", "\xff\xff\xff\xff"},
    {"305419896", 4, "ENDIAN.BIG", "\x12\x34\x56\x78"},
    {"305419896", 4, "nil", "\x78\x56\x34\x12"},
    {"305419896", 4, "ENDIAN.LITTLE", "\x78\x56\x34\x12"},
    {"0x1234", 2, "ENDIAN.BIG", "\x12\x34"},
    {"0x1234", 2, "ENDIAN.LITTLE", "\x34\x12"},
    {"4294967295", 4, "nil", "\xff\xff\xff\xff"},
    {"-128.4", 1, "nil", "\x80"},
    {"-128.9", 1, "nil", "\x7f"},  // the nearest integer, -129, wraps
    {"2.7", 1, "nil", "\x03"},
    {"2.5", 1, "nil", "\x02"},
    {"2^53", 4, "nil", std::string(4, '\0')},
    {"1/0", 2, "nil", std::string(2, '\0')},
};

TEST_F(FileLib, PutnumByteOrders) {
    for (const auto& c : kPutnum) {
        SCOPED_TRACE(std::string(c.value) + " " + c.order);
        EXPECT_EQ(run(std::string("local f = io.open('n.bin', IO.WRITE, ") + c.order + ") f:putnum(" + c.value + ", " +
                      std::to_string(c.count) + ") f:close()"),
                  "");
        EXPECT_EQ(read_file("base/n.bin"), c.bytes);
    }
}

struct PutstrCase {
    const char* args;
    std::string bytes;
};
// Missing bytes are filled with the first character of the third argument, or with zeros if it is
// absent or empty. Text stops at its first zero byte: 'a\0c' counts as 3 bytes but is written as a
// and two zeros, and z fills just the 2 bytes beyond, giving a, 0, 0, z, z.
const PutstrCase kPutstr[] = {
    {"'abc', 5", std::string("abc\0\0", 5)},
    {"'abc', 5, '-x'", "abc--"},
    {"'abcdef', 3", "abc"},
    {"'abc'", "abc"},
    {"'abc', nil, 'z'", "abc"},
    {"'ab', 4, ''", std::string("ab\0\0", 4)},
    {"'a\\0b'", std::string("a\0\0", 3)},
    {"'a\\0c', 5, 'z'", std::string("a\0\0zz", 5)},
    {"'abc', 0", ""},
    {"'', 3, 'q'", "qqq"},
};

TEST_F(FileLib, PutstrPadding) {
    for (const auto& c : kPutstr) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(std::string("local f = io.open('s.bin', IO.WRITE) f:putstr(") + c.args + ") f:close()"), "");
        EXPECT_EQ(read_file("base/s.bin"), c.bytes);
    }
}

TEST_F(FileLib, PutstrWritesLongPaddingInPieces) {
    // The padding is 100003 - 2 = 100001 bytes, an odd number, so pieces of an even size leave a
    // shorter last one.
    EXPECT_EQ(run("local f = io.open('s.bin', IO.WRITE) f:putstr('ab', 100003, '.') f:close()"), "");
    std::string bytes = read_file("base/s.bin");
    ASSERT_EQ(bytes.size(), 100003u);
    EXPECT_EQ(bytes.substr(0, 2), "ab");
    EXPECT_EQ(bytes.find_first_not_of('.', 2), std::string::npos);
}

TEST_F(FileLib, NegativeStringCountsAreErrors) {
    write_file("data/s.bin", "abc");
    EXPECT_TRUE(ends_with(run("io.open('s.bin', IO.READ):getstr(-1)"), "getstr byte count must not be negative"));
    EXPECT_TRUE(ends_with(run("io.open('o.bin', IO.WRITE):putstr('x', -1)"), "putstr length must not be negative"));
    EXPECT_TRUE(ends_with(run("io.open('o.bin', IO.WRITE):putstr('x', -1/0)"), "putstr length must not be negative"));
    // None of the text may be written. The unclosed files may not have reached base yet, but an
    // absent file reads as empty as well.
    EXPECT_EQ(read_file("base/o.bin"), "");
}

struct GetstrCase {
    const char* calls;  // getstr arguments, one call per entry separated by ';'
    const char* results;
};
TEST_F(FileLib, GetstrRawAndZeroBytes) {
    // The file holds a, b, a zero byte, c, d.
    const GetstrCase cases[] = {
        {"4", "ab"},
        {"4, true", "ab\\0c"},
        {"4;4", "ab d"},
        {"5, true;1", "ab\\0cd nil"},
        {"2;10, true", "ab \\0cd"},
        {"2^60, true", "ab\\0cd"},
        {"1/0", "ab"},
        {"0", "nil"},
        {"0/0", "nil"},
    };
    write_file("data/s.bin", std::string("ab\0cd", 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        std::string code = "local f = io.open('s.bin', IO.READ) local out = {}";
        std::string calls = c.calls;
        size_t start = 0;
        while (start <= calls.size()) {
            size_t end = calls.find(';', start);
            if (end == std::string::npos)
                end = calls.size();
            // The inner parentheses turn a call without a value into nil, which tostring accepts.
            // gsub makes zero bytes visible as \0; the assignment drops its second result.
            code += " out[#out+1] = string.gsub(tostring((f:getstr(" + calls.substr(start, end - start) +
                    "))), '%z', '\\\\0')";
            start = end + 1;
        }
        EXPECT_EQ(eval(code + " return table.concat(out, ' ')"), c.results);
    }
}

TEST_F(FileLib, LinesTrimsLineEnds) {
    write_file("data/l.txt", "hello  \r\n\nx");
    // Spaces, carriage returns and line feeds are trimmed from the end, and an empty line still
    // counts as a line. The file stays open after the loop, so it can be sought back to 0.
    EXPECT_EQ(eval("local f = io.open('l.txt', IO.READ) local t = {}"
                   "for l in f:lines() do t[#t+1] = '[' .. l .. ']' end "
                   "assert(f:seek(0, SEEK.SET) and f:tell() == 0)"
                   "return table.concat(t)"),
              "[hello][][x]");
    write_file("data/t.txt", " a\t \n  \r\n");
    // Trimming stops at the tab, and leading spaces stay.
    EXPECT_EQ(eval("local t = {} for l in io.open('t.txt', IO.READ):lines() do t[#t+1] = '[' .. l .. ']' end "
                   "return table.concat(t)"),
              "[ a\t][]");
    // lines() hands the file over as the loop's state value, which keeps it from being collected
    // while a loop like the one above runs on an unnamed file.
    EXPECT_EQ(eval("local f = io.open('l.txt', IO.READ) local it, obj = f:lines() return rawequal(obj, f)"), "true");
}

TEST_F(FileLib, LongLinesComeInPiecesOf1023) {
    write_file("data/long.txt", std::string(1022, 'a') + "\n" + std::string(2500, 'b') + "\nz");
    // The first line with its line feed is 1023 bytes and fits in one piece; 2500 is 1023 + 1023 +
    // 454.
    EXPECT_EQ(eval("local t = {} for l in io.open('long.txt', IO.READ):lines() do t[#t+1] = #l end "
                   "return table.concat(t, ' ')"),
              "1022 1023 1023 454 1");
}

TEST_F(FileLib, SeekAndTell) {
    write_file("data/s.bin", "0123456789");
    // seek without arguments moves by 0 from the current position. A target before the start or an
    // unknown origin gives false, and not-a-number counts as 0. For 2^62 either outcome is
    // accepted, as long as a value comes back.
    EXPECT_EQ(run("local f = io.open('s.bin', IO.READ)"
                  "assert(f:getstr(3) == '012')"
                  "assert(f:seek() == true and f:tell() == 3)"
                  "assert(f:seek(2) == true and f:tell() == 5)"
                  "assert(f:seek(0, SEEK.END) == true and f:tell() == 10)"
                  "assert(f:seek(-4, SEEK.END) and f:getstr(1) == '6')"
                  "assert(f:seek(1, SEEK.SET) and f:getstr(1) == '1')"
                  "assert(f:seek(-1, SEEK.SET) == false)"
                  "assert(f:seek(0, 3) == false and f:seek(0, -1) == false)"
                  "assert(f:seek(2^62, SEEK.SET) ~= nil and f:seek(0/0) == true)"),
              "");
}

TEST_F(FileLib, CloseAndCollectionReleaseTheFileOnce) {
    EXPECT_EQ(run("local f = io.open('a.bin', IO.WRITE) f:putstr('kept') f = nil collectgarbage()"), "");
    EXPECT_EQ(read_file("base/a.bin"), "kept");
    // Calling __gc by hand after close must find nothing left to release.
    EXPECT_EQ(run("local f = io.open('b.bin', IO.WRITE) f:putstr('x') f:close()"
                  "assert(select('#', f:putstr('y')) == 0 and select('#', f:tell()) == 0)"
                  "f:close() getmetatable(f).__gc(f)"),
              "");
    EXPECT_EQ(read_file("base/b.bin"), "x");
    EXPECT_NE(run("getmetatable(io.open('b.bin', IO.READ)).tell({})").find("FILE* expected"), std::string::npos);
}

TEST_F(FileLib, TextWrittenWithLineBreaksReadsBack) {
    EXPECT_EQ(run("local f = io.open('notes.txt', IO.WRITE) f:putstr('one\\ntwo\\n') f:close()"), "");
    EXPECT_EQ(eval("local t = {} for l in io.open('notes.txt', IO.READ):lines() do t[#t+1] = l end "
                   "return table.concat(t, ',')"),
              "one,two");
}

TEST(FileLibNumbers, RoundTripEveryCountAndOrder) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int32_t values[] = {0, 1, -1, 127, -128, 32767, -32768, INT32_MAX, INT32_MIN};
    for (int count : {1, 2, 4}) {
        for (bool big : {false, true}) {
            for (int32_t v : values) {
                // The range of a signed number of count bytes, for 1 byte -128 to 127; 64-bit
                // arithmetic keeps 1 << 31 from overflowing. Values outside it would wrap and not
                // come back equal, so they are skipped.
                int64_t lo = -(int64_t{1} << (8 * count - 1)), hi = (int64_t{1} << (8 * count - 1)) - 1;
                if (v < lo || v > hi)
                    continue;
                std::rewind(f);
                file_io::write_number(f, static_cast<uint32_t>(v), count, big);
                // C demands a repositioning between writing and reading on one stream; this one
                // also returns to the number just written.
                std::rewind(f);
                int32_t back = 0;
                ASSERT_TRUE(file_io::read_number(f, count, big, &back));
                EXPECT_EQ(back, v) << count << (big ? " big" : " little");
            }
        }
    }
    std::fclose(f);
}

TEST_F(FileLib, WritesReportSuccessAndFailure) {
    // A write or close that works gives true, one that fails gives nil, and one on a closed file
    // gives no value. A refused write to a file opened for reading does not spoil its close.
    EXPECT_EQ(run("local f = io.open('w.bin', IO.WRITE)"
                  "assert(f:putnum(1, 4) == true and f:putstr('ab') == true and f:close() == true)"
                  "assert(select('#', f:close()) == 0)"
                  "local r = io.open('w.bin', IO.READ) assert(r:putstr('x') == nil) assert(r:close() == true)"),
              "");
    // The literal is split because a and b are hex digits and would be read as part of the last \x
    // escape.
    EXPECT_EQ(read_file("base/w.bin"), std::string("\x01\x00\x00\x00"
                                                   "ab",
                                                   6));
}

TEST_F(FileLib, CountsBeyond32BitsAreArgumentErrors) {
    write_file("base/big.bin", "old");
    // 2^32 cut to 32 bits would be 0, a valid length, so it must be refused before narrowing.
    for (const char* count : {"2^32", "2^53", "1/0"}) {
        SCOPED_TRACE(count);
        std::string err = run(std::string("io.open('big.bin', IO.WRITE):putstr('', ") + count + ")");
        EXPECT_NE(err.find("bad argument #2 to 'putstr' (length beyond the 32-bit range)"), std::string::npos) << err;
    }
    // The errors left the file objects open; collecting them saves their empty content over the
    // old file.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(read_file("base/big.bin"), "");  // the files were collected whole, empty
}

// A file never grows beyond the cap; a write that would fails, and so does
// the save, which leaves the old file in place.
TEST_F(FileLib, WrittenFilesAreCapped) {
    write_file("base/capped.bin", "old");
    // The cap is 2^30 bytes. Starting 2 below it, ab fits exactly and c would be one too many;
    // after that failure even close gives nil.
    EXPECT_EQ(run("local f = io.open('capped.bin', IO.WRITE)"
                  "assert(f:seek(2^30 - 2, SEEK.SET))"
                  "assert(f:putstr('ab') == true)"
                  "assert(f:putstr('c') == nil, 'beyond the cap')"
                  "assert(f:putnum(1, 1) == nil, 'a failed file stays failed')"
                  "assert(f:close() == nil)"),
              "");
    EXPECT_EQ(read_file("base/capped.bin"), "old");
    // One entry means the failed save left no working file behind in base.
    EXPECT_EQ(std::distance(fs::directory_iterator("base"), fs::directory_iterator()), 1);
    EXPECT_EQ(run("local f = io.open('capped.bin', IO.WRITE) assert(f:putstr('', 2^30 + 1) == nil)"), "");
}

TEST_F(FileLib, ASaveIsSeenOnlyOnceClosed) {
    write_file("base/slot.dat", "old");
    EXPECT_EQ(run("w = io.open('slot.dat', IO.WRITE) assert(w:putstr('new'))"
                  "assert(io.open('slot.dat', IO.READ):getstr(9) == 'old')"
                  "assert(w:close())"
                  "assert(io.open('slot.dat', IO.READ):getstr(9) == 'new')"),
              "");
}

// The game ends from inside a callback (a quit request interrupted it): the
// saves that callback opened or wrote are kept back; saves it finished, let
// go of, or did not touch are put in place.
TEST_F(FileLib, SavesOfACallbackCutShortAreKeptBack) {
    for (const char* name : {"cut", "opened", "earlier", "closed", "dropped"})
        write_file(std::string("base/") + name + ".dat", "old");
    file_io::begin_callback();
    EXPECT_EQ(run("earlier = io.open('earlier.dat', IO.WRITE) earlier:putstr('new')"), "");
    file_io::end_callback();
    file_io::begin_callback();
    // cut and opened are globals and so still open when the callback is abandoned, while closed
    // and dropped are finished by then. earlier is open too, but its callback had ended.
    EXPECT_EQ(run("cut = io.open('cut.dat', IO.WRITE) cut:putstr('half')"
                  "opened = io.open('opened.dat', IO.WRITE)"
                  "local c = io.open('closed.dat', IO.WRITE) c:putstr('new') assert(c:close())"
                  "local d = io.open('dropped.dat', IO.WRITE) d:putstr('new') d = nil collectgarbage()"),
              "");
    // No end_callback comes before this, so the second callback counts as unfinished. It must
    // precede the collection below, which would otherwise put cut and opened in place.
    file_io::abandon_unfinished_callback();
    EXPECT_EQ(run("cut, opened, earlier = nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(read_file("base/cut.dat"), "old");
    EXPECT_EQ(read_file("base/opened.dat"), "old");
    EXPECT_EQ(read_file("base/earlier.dat"), "new");
    EXPECT_EQ(read_file("base/closed.dat"), "new");
    EXPECT_EQ(read_file("base/dropped.dat"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("base"), fs::directory_iterator()), 5);
}

// A game that ends between callbacks (a quit in the frame loop) keeps every save.
TEST_F(FileLib, AnEndBetweenCallbacksKeepsEverySave) {
    file_io::begin_callback();
    EXPECT_EQ(run("kept = io.open('kept.dat', IO.WRITE) kept:putstr('new')"), "");
    file_io::end_callback();
    // The callback has ended, so nothing is kept back and the later collection saves the file.
    file_io::abandon_unfinished_callback();
    EXPECT_EQ(run("kept = nil collectgarbage()"), "");
    EXPECT_EQ(read_file("base/kept.dat"), "new");
}

TEST_F(FileLib, FoldersAreNotFiles) {
    // A folder with the wanted name in base is passed over, and the search goes on to data. For
    // writing there is no other place, so the object comes back closed and tell gives nil.
    fs::create_directories("base/scores.dat");
    write_file("data/scores.dat", "data");
    fs::create_directories("data/Music");
    EXPECT_EQ(eval("return io.exists('Music')"), "false");
    EXPECT_EQ(eval("return io.exists('')"), "false");
    EXPECT_EQ(eval("return io.exists('scores.dat')"), "true");
    EXPECT_EQ(eval("return io.open('scores.dat', IO.READ):getstr(9)"), "data");
    EXPECT_EQ(eval("return io.open('scores.dat', IO.WRITE):tell()"), "nil");
    EXPECT_EQ(eval("return io.open('', IO.WRITE):tell()"), "nil");
}
