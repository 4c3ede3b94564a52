/*
 * Checks the table of key names and the reading of Config.lua into settings. The fixture works in
 * a temporary folder: its run() writes a configuration there, has config::read_configuration read
 * it from the working directory and hands back the bindings in sorted order, while the other
 * settings stay in the fixture for the test to look at. Configurations that cannot be used end the
 * process, so those cases run as death tests and are judged by exit code and message.
 */
#include "config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {
using Binding = std::pair<int32_t, int>;

class Config : public ::testing::Test {
protected:
    // Runs `text` as Config.lua, keeps the settings and returns the bindings, sorted.
    std::vector<Binding> run(const std::string& text) {
        // Overwrites the file of an earlier run, so one test can try several configurations in a
        // row.
        dir.write("Config.lua", text);
        settings = config::read_configuration();
        std::vector<Binding> out;
        for (const auto& b : settings.key_bindings)
            out.push_back({b.key, b.button});
        // Lua promises no order for the keys of a table, so the bindings are compared sorted by
        // key and then by button.
        std::sort(out.begin(), out.end());
        return out;
    }
    fixture::TempFolder dir;
    config::Settings settings;
};

// Death tests must not open an error box on a developer's display.
void no_display() { unsetenv("DISPLAY"); }
}  // namespace

TEST(KeyNames, AllNamesInCodeOrderOnce) {
    std::set<std::string> names;
    int count = 0;
    int32_t last = 0;
    // An entry with code 0 ends the table, so a real key can never have that code. Two names may
    // share a code, which is why the order check allows equality, but a name may appear only once.
    for (const config::KeyName* k = config::kKeyNames; k->code != 0; k++, count++) {
        EXPECT_GE(k->code, last) << k->name;
        last = k->code;
        EXPECT_TRUE(names.insert(k->name).second) << "twice: " << k->name;
    }
    // The closing entry is not counted.
    EXPECT_EQ(count, 210);
    const std::pair<const char*, int32_t> samples[] = {
        {"A", 97},       {"Z", 122},         {"0", 48},        {"9", 57},        {"KP0", 256},
        {"KP9", 265},    {"F1", 282},        {"F15", 296},     {"BACKSPACE", 8}, {"CLR", 12},
        {"RETURN", 13},  {"ESC", 27},        {"SPACEBAR", 32}, {"!", 33},        {"\"", 34},
        {"ET", 38},      {"'", 39},          {"`", 96},        {"\\", 92},       {"DELETE", 127},
        {"KP+", 270},    {"KP_ENTER", 271},  {"KP=", 272},     {"UP", 273},      {"LEFT", 276},
        {"PGDOWN", 281}, {"SCROLLOCK", 302}, {"SHIFT", 304},   {"WINDOWS", 311}, {"RIGHTWINDOWS", 312},
        {"ALTGR", 313},  {"HELP", 315},      {"EURO", 321},    {"UNDO", 322},
    };
    for (const auto& s : samples) {
        const config::KeyName* k = config::kKeyNames;
        // An unknown name stops at the closing entry and yields code 0, which matches no sample
        // and so fails the check.
        while (k->code != 0 && std::string(k->name) != s.first)
            k++;
        EXPECT_EQ(k->code, s.second) << s.first;
    }
}

TEST_F(Config, TablesOfferedAndBindingsRead) {
    // Joystick.Deadzone can only be assigned if a Joystick table exists before the file runs;
    // otherwise Lua would stop with an indexing error. KEY and BTN must be there beforehand for
    // the same reason.
    auto got = run(R"(
        Joystick.Deadzone = 3
        Keyboard = {
            [KEY.UP] = BTN.UP, [KEY.W] = BTN.UP,            -- two keys, one button
            [KEY.SPACE] = { BTN.JUMP, BTN.OK },            -- one key, two buttons
            [KEY.RETURN] = { 4, nil, 11 },                 -- stops at the hole
            [KEY["KP+"]] = BTN.SCORE, [KEY["!"]] = "2",    -- strings that are numbers count
            ["306"] = 20,                                  -- index 16 and more is stored
            [KEY.LEFT] = 260,                              -- low 8 bits of the index
        }
    )");
    // RETURN gives only {13, 4} because the list ends at its nil, and SPACE gives one pair for
    // each of its two buttons. LEFT is bound to 260, whose low 8 bits are 4, hence {276, 4}.
    const std::vector<Binding> expected = {{13, 4},   {32, 4},  {32, 11}, {33, 2},  {119, 0},
                                           {270, 15}, {273, 0}, {276, 4}, {306, 20}};
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(settings.fullscreen || settings.high_detail || settings.high_detail_folder_first);
    EXPECT_EQ(settings.scale, 1);
}

TEST_F(Config, RenderAndWii) {
    // In Lua only nil and false are false, so Fullscreen = 0 turns it on. The scale is 1280 / 640
    // = 2.
    run("Render = { Resolution = { 1280, 720 }, Fullscreen = 0 } Wii = { Graphics = true, Data = 1 }");
    EXPECT_EQ(settings.scale, 2);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_TRUE(settings.high_detail);
    EXPECT_TRUE(settings.high_detail_folder_first);

    // The second run must not keep anything of the first: Graphics is nil and Data is absent, so
    // both flags are off again.
    run("Render = { Resolution = 1920, Fullscreen = false } Wii = { Graphics = nil }");
    EXPECT_EQ(settings.scale, 1) << "Resolution that is not a table is ignored";
    EXPECT_FALSE(settings.fullscreen || settings.high_detail || settings.high_detail_folder_first);

    // A section that is not a table is passed over and leaves the defaults, unlike a wrong value
    // inside a section, which is fatal.
    run("Render = 'big' Wii = 5 Keyboard = 'none'");
    EXPECT_EQ(settings.scale, 1);
    EXPECT_FALSE(settings.fullscreen || settings.high_detail || settings.high_detail_folder_first);
    EXPECT_TRUE(settings.key_bindings.empty());
}

TEST_F(Config, ScaleFromWidth) {
    // The scale is the width divided by 640, cut to its low 8 bits: 640 * 256 gives 256, which
    // becomes 0, and 640 * 257 + 5 gives 257, which becomes 1. Negative widths give 0, so -640
    // does not turn into 255.
    const std::pair<int64_t, int> widths[] = {
        {640, 1},         {1279, 1},      {1280, 2},          {1920, 3},
        {639, 0},         {0, 0},         {-640, 0},          {-1, 0},
        {640 * 255, 255}, {640 * 256, 0}, {640 * 257 + 5, 1}, {INT64_MAX, (INT64_MAX / 640) & 0xFF},
        {INT64_MIN, 0},
    };
    for (const auto& w : widths)
        EXPECT_EQ(config::scale_from_width(w.first), w.second) << w.first;
    // Through the file: strings that are numbers, fractions, and numbers past
    // 64 bits, which count as no width at all.
    const std::pair<const char*, int> texts[] = {{"'2560'", 4}, {"1920.9", 3}, {"1279.6", 2}, {"1279.5", 2},
                                                 {"1279.4", 1}, {"2^70", 0},   {"-1e300", 0}, {"0/0", 0}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.first);
        run(std::string("Render = { Resolution = { ") + t.first + " } }");
        EXPECT_EQ(settings.scale, t.second);
    }
}

TEST_F(Config, HugeAndNegativeNumbersBindNothingUndefined) {
    // A key or button too large to convert, or not a number, drops its binding. Only -5 is left,
    // and its button -1 becomes 255 in 8 bits.
    auto got = run("Keyboard = { [1e300] = 1, [5] = 1e300, [2^40] = 1, [-5] = -1, [7] = 0/0 }");
    EXPECT_EQ(got, (std::vector<Binding>{{-5, 255}}));
}

TEST_F(Config, FractionsRoundToTheNearestInteger) {
    // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4, and key 100.5 becomes 100.
    auto got = run("Keyboard = { [97.6] = 2.5, [100.5] = 3.5 }");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Binding>{{98, 2}, {100, 4}}));
}

TEST_F(Config, FailuresAreFatal) {
    // The second strings are regular expressions. Errors of the script itself carry file and line,
    // whereas a value of the wrong type is met outside a protected call and ends in Lua's panic
    // message. Its argument number is a stack index: -1 is the value, -2 the key.
    const std::pair<const char*, const char*> cases[] = {
        {"print('hi')", "Config\\.lua:1: attempt to call global 'print' \\(a nil value\\)$"},
        {"x = = 1", "Config\\.lua:1: unexpected symbol near '='$"},
        {"Keyboard = { [KEY.UP] = 'jump' }",
         "^PANIC: unprotected error in call to Lua API \\(bad argument #-1 \\(number expected, got string\\)\\)\n$"},
        {"Keyboard = { [true] = 1 }",
         "^PANIC: unprotected error in call to Lua API \\(bad argument #-2 \\(number expected, got boolean\\)\\)\n$"},
        {"Keyboard = { [KEY.UP] = { 1, {} } }",
         "^PANIC: unprotected error in call to Lua API \\(bad argument #-1 \\(number expected, got table\\)\\)\n$"},
        {"Render = { Resolution = { 'wide' } }",
         "^PANIC: unprotected error in call to Lua API \\(bad argument #-1 \\(number expected, got string\\)\\)\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        dir.write("Config.lua", c.first);
        // The whole comma expression runs in the child process, so DISPLAY is unset there and
        // stays as it was for the tests that follow.
        EXPECT_EXIT((no_display(), config::read_configuration()), ::testing::ExitedWithCode(1), c.second);
    }
    // The loop left its last configuration behind; without removing it the missing file could not
    // be tested.
    std::filesystem::remove("Config.lua");
    EXPECT_EXIT((no_display(), config::read_configuration()), ::testing::ExitedWithCode(1),
                "^cannot open Config\\.lua: No such file or directory$");
}
