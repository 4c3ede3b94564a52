/*
 * Feeds key events to the input module and checks what a script then reads from the global `input`
 * table. A test sends its events and calls frame(), which counts, publishes, reads the fields back
 * through Lua and ends the frame. Button state carries over between frames, so each expected count
 * depends on the calls before it.
 */
#include "input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "lib_input.h"

namespace {
enum : int32_t { kUp = 273, kW = 119, kSpace = 32, kHigh = 500 };

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        // kUp and kW share button 0, kSpace drives 4 and 11, and indices 16 and 255 lie beyond the
        // sixteen buttons.
        input::set_key_bindings({{kUp, 0}, {kW, 0}, {kSpace, 4}, {kSpace, 11}, {kHigh, 16}, {kHigh, 255}});
    }
    // What the client sees of one frame whose events ran before this call.
    struct Seen {
        lua_Integer buttons, start, end;
        lua_Integer time[16];
    };
    Seen frame() {
        // Counting comes before publishing, so a key pressed just now already shows a time of 1.
        input::count_held_frames();
        lib_input::publish_input(L);
        Seen s{};
        lua_getglobal(L, "input");
        // Each value read stays on the stack, so the input table sinks from -1 to -4 by the last
        // lookup.
        lua_getfield(L, -1, "buttons");
        s.buttons = lua_tointeger(L, -1);
        lua_getfield(L, -2, "btn_start");
        s.start = lua_tointeger(L, -1);
        lua_getfield(L, -3, "btn_end");
        s.end = lua_tointeger(L, -1);
        lua_getfield(L, -4, "btn_time");
        for (int b = 0; b < 16; b++) {
            lua_rawgeti(L, -1, b);
            s.time[b] = lua_tointeger(L, -1);
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        input::end_input_frame();
        return s;
    }
    // Must stand before L, which is initialised from it.
    fixture::ScriptState state;
    lua_State* L = state.L;
};
}  // namespace

TEST_F(Input, HoldCountsFromOneAndShowsTheLastCountOnRelease) {
    input::button_key_down(kUp);
    Seen s = frame();
    EXPECT_EQ(s.buttons, 1);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.end, 0);
    EXPECT_EQ(s.time[0], 1);
    s = frame();
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.time[0], 2);
    // The button is up when the frame is counted, so the time stays at 2 for this frame and drops
    // to 0 in the next.
    input::button_key_up(kUp);
    s = frame();
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(s.time[0], 2);
    s = frame();
    EXPECT_EQ(s.end, 0);
    EXPECT_EQ(s.time[0], 0);
}

TEST_F(Input, PressAndReleaseInOneFrame) {
    input::button_key_down(kUp);
    input::button_key_up(kUp);
    Seen s = frame();
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(s.time[0], 0);
}

TEST_F(Input, ReleaseAndPressAgainWhileHeld) {
    input::button_key_down(kUp);
    frame();
    frame();
    input::button_key_up(kUp);
    input::button_key_down(kUp);
    // The button is down again at counting time, so the old hold goes on to 3; the new one starts
    // at 1 a frame later.
    Seen s = frame();
    EXPECT_EQ(s.buttons, 1);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(s.time[0], 3);
    s = frame();
    EXPECT_EQ(s.time[0], 1);
}

TEST_F(Input, TwoKeysOneButton) {
    input::button_key_down(kUp);
    frame();
    input::button_key_down(kW);  // the second key sets btn_start again
    Seen s = frame();
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.time[0], 2);
    input::button_key_up(kW);  // releasing either clears the button
    s = frame();
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.end, 1);
}

TEST_F(Input, OneKeySeveralButtonsAndIndicesPast15DoNothing) {
    input::button_key_down(kSpace);
    input::button_key_down(kHigh);
    Seen s = frame();
    EXPECT_EQ(s.buttons, (1 << 4) | (1 << 11));
    EXPECT_EQ(s.start, (1 << 4) | (1 << 11));
    input::button_key_up(kHigh);
    input::button_key_down(12345);  // unbound
    s = frame();
    EXPECT_EQ(s.end, 0);
    EXPECT_EQ(s.buttons, (1 << 4) | (1 << 11));
}

TEST_F(Input, HoldCounterWrapsAt256) {
    input::button_key_down(kUp);
    Seen s{};
    // Count 255 is followed by 0, so a button held for 256 frames reads as 0.
    for (int i = 1; i <= 256; i++)
        s = frame();
    EXPECT_EQ(s.time[0], 0);
    s = frame();
    EXPECT_EQ(s.time[0], 1);
}

TEST_F(Input, PublishesIntoWhateverTableInputIsNow) {
    EXPECT_EQ(state.run("first = input; input = {} "), "");
    input::button_key_down(kUp);
    frame();
    EXPECT_EQ(state.run("assert(first.buttons == nil and input.buttons == 1) input = 5"), "");
    EXPECT_EQ(lua_gettop(L), 0) << lua_tostring(L, -1);
    // Not through frame(): its lua_getfield on the number 5 would raise an error outside a
    // protected call.
    input::count_held_frames();
    lib_input::publish_input(L);  // not a table: nothing published, nothing raised
    lua_getglobal(L, "input");
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_pop(L, 1);
    lua_getglobal(L, "BTN");
    lua_getfield(L, -1, "SCORE");
    EXPECT_EQ(lua_tointeger(L, -1), 15);
    lua_getfield(L, -2, "PREVWEAPON");
    EXPECT_EQ(lua_tointeger(L, -1), 6);
}

TEST_F(Input, RaisingMetamethodIsFatal) {
    EXPECT_EQ(state.run("setmetatable(input, { __newindex = function() error('no', 0) end })"), "");
    // Level 0 keeps the script position out of the message. DISPLAY is unset in the child process
    // alone.
    EXPECT_EXIT((unsetenv("DISPLAY"), lib_input::publish_input(L)), ::testing::ExitedWithCode(1), "^Client: no$");
}
