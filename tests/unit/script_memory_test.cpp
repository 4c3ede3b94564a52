/*
 * Opens Lua states with a limit on their memory and checks that reaching it raises Lua's ordinary
 * memory error, that the allocator's byte count agrees with the collector's, and that a collection
 * at the limit loses nothing. Tests force full collections between steps, so that garbage from one
 * script neither fills the space nor distorts the count for the next. The parsing of the limit
 * from text is tested without a state.
 */
#include "script_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "script_host.h"

namespace {
// A state with a small ceiling and a client's libraries, closed after the test.
class ScriptMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // The ceiling is 4 MiB, or 4194304 bytes, small enough for a script to fill quickly.
        L = script_memory::open_state(size_t{4} << 20);
        ASSERT_NE(L, nullptr);
        script_host::open_libraries(L, script_host::Role::client);
    }
    void TearDown() override { script_memory::close_state(L); }
    // Runs `code` protected; the error message, or "" when it ran.
    std::string run(const char* code) { return fixture::run(L, code); }
    lua_State* L = nullptr;
};

TEST_F(ScriptMemory, CeilingRaisesTheInterpretersErrorAndTheStateGoesOn) {
    const char* bombs[] = {
        "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 4096) .. i end",
        "local s = string.rep('x', 2^30)",
        "local t = {} for i = 1, 1e9 do t[i] = i end",
        "local s = 'x' while true do s = s .. s end",
    };
    for (const char* bomb : bombs) {
        EXPECT_EQ(run(bomb), "not enough memory") << bomb;
        // What the failed script built is now garbage; collecting it makes room for the next
        // script, which must succeed.
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(run("local t = {} for i = 1, 1000 do t[i] = {} end"), "") << "after " << bomb;
    }
}

TEST_F(ScriptMemory, CountsWhatTheInterpreterCounts) {
    run("keep = {} for i = 1, 20000 do keep[i] = { tostring(i) } end");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Lua reports whole KiB and the remaining bytes separately; together they give the exact
    // total.
    size_t interpreter = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    EXPECT_EQ(script_memory::bytes_in_use(L), interpreter);
    // Over 1 MiB in use shows that the equality was tested on a real load. Falling below it later
    // shows that freed blocks are subtracted.
    EXPECT_GT(interpreter, size_t{1} << 20);
    run("keep = nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
    interpreter = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    EXPECT_EQ(script_memory::bytes_in_use(L), interpreter);
    EXPECT_LT(interpreter, size_t{1} << 20);
}

// A full collection of a state filled to its ceiling marks without memory
// for the mark's own stack of gray objects: nothing may be lost.
TEST_F(ScriptMemory, FullCollectionAtTheCeilingKeepsEveryObject) {
    run("keep = {} for i = 1, 20000 do keep[i] = { i, tostring(i) } end");
    // Each new table wraps the previous one, giving a chain as deep as memory allows. It stays
    // reachable through `pad`, so the next collection has to walk all of it with no memory to
    // spare.
    EXPECT_EQ(run("pad = false while true do pad = { pad } end"), "not enough memory");
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_pushnil(L);
    // Dropping the chain frees the room that the check below needs for its own strings.
    lua_setglobal(L, "pad");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run("for i = 1, 20000 do local t = keep[i] "
                  "assert(t[1] == i and t[2] == tostring(i), i) end"),
              "");
}

TEST(ScriptMemoryCeiling, FromText) {
    size_t ceiling = 0;
    EXPECT_TRUE(script_memory::ceiling_from_text(nullptr, &ceiling));
    EXPECT_EQ(ceiling, script_memory::kDefaultCeiling);
    EXPECT_EQ(script_memory::kDefaultCeiling, size_t{1} << 30);
    EXPECT_TRUE(script_memory::ceiling_from_text("", &ceiling));
    EXPECT_EQ(ceiling, script_memory::kDefaultCeiling);
    EXPECT_TRUE(script_memory::ceiling_from_text("64", &ceiling));
    EXPECT_EQ(ceiling, size_t{64} << 20);
    // The text counts MiB, and 1048576 of them are 2 to the 40 bytes. This is the largest value
    // accepted: 1048577 is refused below.
    EXPECT_TRUE(script_memory::ceiling_from_text("1048576", &ceiling));
    EXPECT_EQ(ceiling, size_t{1} << 40);
    // Spaces, signs, suffixes, zero and numbers too large to represent are refused, not trimmed or
    // clamped.
    for (const char* bad : {"0", "-1", " 64", "64 ", "64M", "1048577", "99999999999999999999999", "x"})
        EXPECT_FALSE(script_memory::ceiling_from_text(bad, &ceiling)) << bad;
}
}  // namespace
