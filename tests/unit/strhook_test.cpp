// A native userdata type that reads as a string through __strhook, and the
// C interface's assignments reaching __usedindex.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "fixture.h"
#include "lua_util.h"

namespace {

const char kLabel[] = "Label";

// The hook has the arguments and result of lua_tolstring.
const char* label_text(lua_State* L, int idx, size_t* len) {
    // The userdata block holds one pointer, to the text itself, so it takes two steps to reach the
    // characters.
    const char* text = static_cast<const char*>(*static_cast<void**>(lua_touserdata(L, idx)));
    // For a null text the length is left untouched; the caller has to go by the returned pointer.
    if (text != nullptr && len != nullptr)
        *len = std::strlen(text);
    return text;
}

// Nothing to release: the userdata only points at text that the tests own.
int label_gc(lua_State*) { return 0; }

const luaL_Reg kMethods[] = {{"__gc", label_gc}, {nullptr, nullptr}};

class StrHook : public ::testing::Test {
protected:
    void SetUp() override {
        lua_util::register_type(L, kLabel, kMethods);
        // Comes after the registration, because it looks up the metatable that the registration
        // creates.
        set_hook_light();
    }

    void set_hook_light() {
        luaL_getmetatable(L, kLabel);
        // The hook is a plain C function address stored as light userdata. This sets it apart from
        // a Lua function under the same key, which is ignored.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(&label_text));
        lua_setfield(L, -2, "__strhook");
        lua_pop(L, 1);
    }

    void make_global(const char* name, const char* text) {
        // The cast only satisfies the parameter type; the hook reads the text through a const
        // pointer and never writes to it.
        lua_util::push_object(L, kLabel, const_cast<char*>(text));
        lua_setglobal(L, name);
    }

    // Runs a chunk returning one value; gives its text, or "error: " and the message.
    std::string run(const char* code) { return state.eval(code); }

    fixture::ScriptState state;
    // Declared after `state`, since members are initialised in order and this one copies the
    // state's pointer.
    lua_State* L = state.L;
};

TEST_F(StrHook, LibraryFunctionsReadTheText) {
    make_global("u", "abc");
    EXPECT_EQ(run("return string.len(u)"), "3");
    EXPECT_EQ(run("return string.format('%s', u)"), "abc");
    // The nil after the count checks that an explicit nil in third place is accepted like a
    // missing argument.
    EXPECT_EQ(run("return string.upper(u) .. string.rep(u, 2, nil)"), "ABCabcabc");
}

TEST_F(StrHook, EverythingElseSeesAUserdata) {
    make_global("u", "abc");
    EXPECT_EQ(run("return type(u)"), "userdata");
    // Concatenation, type and tostring go by the value's real type and do not consult the hook.
    EXPECT_EQ(run("return 'x' .. u"),
              "error: [string \"return 'x' .. u\"]:1: attempt to concatenate global 'u' (a userdata value)");
    // If tostring gave anything else, the script would return that text, so the failure shows what
    // it was.
    EXPECT_EQ(run("return tostring(u):match('^userdata: ') ~= nil and 'seen' or tostring(u)"), "seen");
}

TEST_F(StrHook, CInterfaceCallsTheHookOnly) {
    lua_util::push_object(L, kLabel, const_cast<char*>("hello"));
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);  // the slot was not replaced
    // Code that asks lua_isstring first will therefore not treat such a value as a string,
    // although lua_tolstring can read it.
    EXPECT_FALSE(lua_isstring(L, -1));
    EXPECT_STREQ(lua_tolstring(L, -1, nullptr), "hello");  // a null length is allowed
    lua_pop(L, 1);
}

TEST_F(StrHook, HookReturningNullGivesTheArgumentError) {
    make_global("u", nullptr);
    // A null result from the hook counts as not being a string, so the library reports its usual
    // error and names the real type.
    EXPECT_EQ(run("return string.len(u)"),
              "error: [string \"return string.len(u)\"]:1: bad argument #1 to 'len' (string expected, got userdata)");
}

TEST_F(StrHook, FunctionUnderStrhookHasNoEffect) {
    luaL_getmetatable(L, kLabel);
    // Replaces the light userdata that SetUp stored; were this function called as a hook, it would
    // return 0 and no text.
    lua_pushcfunction(L, label_gc);
    lua_setfield(L, -2, "__strhook");
    lua_pop(L, 1);
    make_global("u", "abc");
    EXPECT_EQ(run("return string.len(u)"),
              "error: [string \"return string.len(u)\"]:1: bad argument #1 to 'len' (string expected, got userdata)");
    // Starts at 7 so that the 0 expected below proves the failed conversion wrote to the length.
    size_t len = 7;
    lua_getglobal(L, "u");
    EXPECT_EQ(lua_tolstring(L, -1, &len), nullptr);
    EXPECT_EQ(len, 0u);
    lua_pop(L, 1);
}

// lua_setfield goes through the same assignment as scripts do.
TEST(UsedIndex, ReachedThroughTheCInterface) {
    fixture::ScriptState state;
    lua_State* L = state.L;
    // The handler only logs and stores nothing, so an assignment that it catches leaves the old
    // value in place.
    ASSERT_EQ(state.run("log = {} t = setmetatable({x = 1}, {__usedindex = function(t, k, v) "
                        "log[#log + 1] = k .. '=' .. v end})"),
              "");
    lua_getglobal(L, "t");
    lua_pushnumber(L, 2);
    lua_setfield(L, -2, "x");  // present: the handler
    lua_pushnumber(L, 3);
    lua_setfield(L, -2, "y");  // absent: stored
    lua_pushnumber(L, 4);
    lua_rawseti(L, -2, 1);  // raw: stored
    lua_pop(L, 1);
    // Only the assignment to the present key x was logged, and x is still 1. The values 3 and 4
    // were stored directly, hence 134.
    EXPECT_EQ(state.eval("return table.concat(log, ',') .. ' ' .. t.x .. t.y .. t[1]"), "x=2 134");
}

}  // namespace
