// lua_atcloseerror: lua_close tells the registered function of each error a
// finaliser raises, and still runs every finaliser.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
extern "C" {
#include <lclose.h>
}

namespace {

int finalisers_run = 0;
std::vector<std::string> told;  // what the registered function saw at index 1, and the stack's height

int count_run(lua_State*) {
    finalisers_run++;
    return 0;
}

int tell(lua_State* L) {
    const char* text = lua_tostring(L, 1);
    told.push_back(std::string(text ? text : luaL_typename(L, 1)) + "/" + std::to_string(lua_gettop(L)));
    return 0;
}

int tell_and_raise(lua_State* L) {
    tell(L);
    lua_pushliteral(L, "raised by the reporter");
    return lua_error(L);
}

// A state whose globals hold three objects: two with finalisers that count
// themselves and raise ("A fails" and a table), one that only counts.
lua_State* state_with_failing_finalisers() {
    lua_State* L = luaL_newstate();
    luaopen_base(L);
    lua_register(L, "count_run", count_run);
    const char* code = R"LUA(
local function keep(name, body)
  _G[name] = newproxy(true)
  getmetatable(_G[name]).__gc = body
end
keep("A", function() count_run() error("A fails", 0) end)
keep("B", function() count_run() end)
keep("C", function() count_run() error({}) end)
)LUA";
    EXPECT_EQ(luaL_dostring(L, code), 0);
    lua_settop(L, 0);
    finalisers_run = 0;
    told.clear();
    return L;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(CloseError, WithNothingRegisteredErrorsAreDroppedAndEveryFinaliserRuns) {
    lua_State* L = state_with_failing_finalisers();
    lua_close(L);
    EXPECT_EQ(finalisers_run, 3);
    EXPECT_TRUE(told.empty());
}

TEST(CloseError, TheRegisteredFunctionHearsOfEachErrorAlone) {
    lua_State* L = state_with_failing_finalisers();
    EXPECT_EQ(lua_atcloseerror(L, tell), nullptr);
    lua_close(L);
    EXPECT_EQ(finalisers_run, 3);
    EXPECT_EQ(sorted(told), (std::vector<std::string>{"A fails/1", "table/1"}));
}

TEST(CloseError, AnErrorOfTheRegisteredFunctionIsDroppedToo) {
    lua_State* L = state_with_failing_finalisers();
    lua_atcloseerror(L, tell);
    EXPECT_EQ(lua_atcloseerror(L, tell_and_raise), tell);
    lua_close(L);
    EXPECT_EQ(finalisers_run, 3);
    EXPECT_EQ(sorted(told), (std::vector<std::string>{"A fails/1", "table/1"}));
}

TEST(CloseError, NoErrorNoCall) {
    lua_State* L = luaL_newstate();
    luaopen_base(L);
    ASSERT_EQ(luaL_dostring(L, "keep = newproxy(true) getmetatable(keep).__gc = function() end"), 0);
    told.clear();
    lua_atcloseerror(L, tell);
    lua_close(L);
    EXPECT_TRUE(told.empty());
}

}  // namespace
