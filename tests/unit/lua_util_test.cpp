#include "lua_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fixture.h"

namespace {
struct RoundCase {
    double number;
    int64_t want;
    bool in_range;
};
const double kInfinity = std::numeric_limits<double>::infinity();
const RoundCase kRounding[] = {
    {2.5, 2, true},
    {3.5, 4, true},
    {0.5, 0, true},
    {1.5, 2, true},
    {2.7, 3, true},
    {2.2, 2, true},
    {0.49999999999999994, 0, true},  // adding a half and flooring would give 1
    {-0.5, 0, true},
    {-1.5, -2, true},
    {-2.5, -2, true},
    {-2.7, -3, true},
    {-2.2, -2, true},
    {4503599627370497.0, 4503599627370497, true},  // 2^52 + 1, already whole
    {9007199254740993.0, 9007199254740992, true},  // not representable: the double is 2^53
    {-9223372036854775808.0, INT64_MIN, true},
    {9223372036854774784.0, 9223372036854774784, true},  // the largest double below 2^63
    {9223372036854775808.0, 0, false},
    {-9223372036854777856.0, 0, false},
    {kInfinity, 0, false},
    {-kInfinity, 0, false},
    {std::nan(""), 0, false},
};

TEST(LuaUtil, NearestInt64RoundsTiesToEven) {
    for (const auto& c : kRounding) {
        SCOPED_TRACE(c.number);
        bool in_range = !c.in_range;
        EXPECT_EQ(lua_util::nearest_int64(c.number, &in_range), c.want);
        EXPECT_EQ(in_range, c.in_range);
    }
}

// The interpreter's own integer arguments and ours follow one rule.
TEST(LuaUtil, AgreesWithLuaToInteger) {
    lua_State* L = luaL_newstate();
    for (const auto& c : kRounding) {
        if (!c.in_range)
            continue;
        SCOPED_TRACE(c.number);
        lua_pushnumber(L, c.number);
        bool in_range;
        EXPECT_EQ(static_cast<int64_t>(lua_tointeger(L, -1)), c.want);
        EXPECT_EQ(lua_util::check_int64(L, -1, &in_range), c.want);
        lua_pop(L, 1);
    }
    lua_close(L);
}

// Runs `chunk` in the real client state, with the registered metatables as
// globals; gives "" or the error.
std::string run_in_client(const char* chunk) {
    fixture::ScriptState state(script_host::Role::client);
    for (const char* type : {"SDL_Surface", "PixelMap", "FILE*"}) {
        luaL_getmetatable(state.L, type);
        lua_setglobal(state.L, std::string(type) == "FILE*" ? "FILE" : type);
    }
    return state.run(chunk);
}

// pairs() walks a table in an order that follows how it was built, and
// scripts see it (a key-help screen listing BTN, a method browser). Each
// table must walk like one built in the described order in the same
// interpreter.
TEST(LuaUtil, ConstructionOrderMatchesTheDescribedOrder) {
    EXPECT_EQ(run_in_client(R"LUA(
local function walk(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  return table.concat(keys, " ")
end
local function metatable_like(names)
  local t = {}
  t.__index = t
  for _, name in ipairs(names) do t[name] = print end
  return t
end
local buttons = {"UP", "DOWN", "LEFT", "RIGHT", "JUMP", "SHOOT", "PREVWEAPON", "NEXTWEAPON",
                 "ITEMS", "MAP", "CHECK", "OK", "QUIT", "CHAT", "LOG", "SCORE"}
local btn = {}
for i, name in ipairs(buttons) do btn[name] = i - 1 end
local want = {
  {"BTN", BTN, btn},
  {"SDL_Surface", SDL_Surface, metatable_like{"__gc", "w", "h", "detail", "getPixels", "getColorIndex",
                                              "setColorIndex", "save"}},
  {"PixelMap", PixelMap, metatable_like{"__gc", "finish", "getColorIndex", "getRGB", "setColorIndex"}},
  {"FILE*", FILE, metatable_like{"__gc", "close", "lines", "getnum", "getstr", "putnum", "putstr", "seek",
                                 "tell"}},
}
for _, w in ipairs(want) do
  local got, expected = walk(w[2]), walk(w[3])
  if got ~= expected then error(w[1] .. " walks " .. got .. ", want " .. expected, 0) end
end
for i, name in ipairs(buttons) do assert(BTN[name] == i - 1, name) end
assert(not rawequal(FILE.__gc, FILE.close), "FILE* __gc and close are one function value")
)LUA"),
              "");
}

// With several bad arguments the error names the first one in the order the
// function reads them, which is the order of its parameters.
TEST(LuaUtil, ArgumentErrorsNameTheFirstBadArgument) {
    fixture::TempFolder dir;
    EXPECT_EQ(run_in_client(R"LUA(
local img = pbm.create(4, 4)
local map = img:getPixels()
local file = io.open("scratch.bin", IO.WRITE)
local calls = {
  {"map:setColorIndex", function() map:setColorIndex("x", 0, "z") end, 1},
  {"map:setColorIndex y", function() map:setColorIndex(0, "y", "z") end, 2},
  {"map:setColorIndex index", function() map:setColorIndex(0, 0, "z") end, 3},
  {"map:getColorIndex", function() map:getColorIndex("x", "y") end, 1},
  {"img:setColorIndex", function() img:setColorIndex("i", "rgb") end, 1},
  {"img:getPixels", function() img:getPixels("x", "y") end, 1},
  {"pbm.create", function() pbm.create("w", "h") end, 1},
  {"pbm.load", function() pbm.load({}, "detail") end, 1},
  {"io.open", function() io.open({}, "mode") end, 1},
  {"io.open mode", function() io.open("scratch.bin", "mode") end, 2},
  {"file:putnum", function() file:putnum("value", "count") end, 1},
  {"file:putstr", function() file:putstr({}, "length") end, 1},
  {"file:putstr length", function() file:putstr("s", "length", {}) end, 2},
  {"file:seek", function() file:seek("offset", "origin") end, 1},
  {"file:getstr", function() file:getstr("count") end, 1},
  {"net.send", function() net.send({}) end, 1},
}
local wrong = {}
for _, c in ipairs(calls) do
  local ok, err = pcall(c[2])
  if ok or not tostring(err):find("bad argument #" .. c[3] .. " ", 1, true) then
    wrong[#wrong + 1] = c[1] .. ": " .. tostring(err)
  end
end
file:close()
map:finish()
if #wrong > 0 then error(table.concat(wrong, "; "), 0) end
)LUA"),
              "");
}

// The game's libraries read integer arguments as the interpreter's do.
TEST(LuaUtil, GameLibrariesRoundIntegerArguments) {
    fixture::TempFolder dir;
    EXPECT_EQ(run_in_client(R"LUA(
local img = pbm.create(2, 2)
img:setColorIndex(1.5, 0x123456)      -- entry 2: a tie goes to the even neighbour
img:setColorIndex(2.6, 0x0000ff + 0.7) -- entry 3, colour 0x100
assert(img:getColorIndex(2) == 0x123456, "setColorIndex index")
assert(img:getColorIndex(1.6) == 0x123456, "getColorIndex index")
assert(img:getColorIndex(3) == 0x100, "setColorIndex colour")
local map = img:getPixels()
assert(map:getRGB(2.4) == 0x123456, "getRGB index")
map:finish()
assert(pcall(io.open, "missing", 0.6), "io.open mode 0.6 is READ")
assert(not pcall(io.open, "missing", 0.4), "io.open mode 0.4 is no mode")
local f = io.open("n.bin", IO.WRITE)
f:putnum(258.5, 2.4)  -- 258 in 2 bytes
f:close()
f = io.open("n.bin", IO.READ)
assert(f:getnum(1.6) == 258, "putnum and getnum counts")
f:seek(0.6, SEEK.SET)
assert(f:tell() == 1, "seek offset")
assert(f:getstr(0.6) == "\1", "getstr count")
f:close()
)LUA"),
              "");
}
}  // namespace

namespace {
// Runs `chunk` (named "=game") as a function through traced_pcall; returns
// what went to standard error, and the error value as text in *message.
std::string traced(lua_State* L, const char* chunk, int* status, std::string* message) {
    EXPECT_EQ(luaL_loadbuffer(L, chunk, std::strlen(chunk), "=game"), 0);
    testing::internal::CaptureStderr();
    *status = lua_util::traced_pcall(L, 0, 0);
    std::string err = testing::internal::GetCapturedStderr();
    if (*status != 0) {
        *message = lua_util::error_text(L, -1);
        lua_settop(L, 0);
    }
    return err;
}
}  // namespace

TEST(LuaUtil, TracedCallPrintsTheTracebackAndKeepsTheError) {
    fixture::ScriptState state;
    lua_State* L = state.L;
    int status = 0;
    std::string message;
    std::string err = traced(L,
                             "local function inner() error('deep') end\n"
                             "local function outer() inner() end\n"
                             "outer()\n",
                             &status, &message);
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(message, "game:1: deep");  // the value as raised: the report's last line
    EXPECT_EQ(err,
              "stack traceback:\n"
              "\t[C]: in function 'error'\n"
              "\tgame:1: in function 'inner'\n"
              "\tgame:2: in function 'outer'\n"
              "\tgame:3: in main chunk\n");

    // A value that is not a string stays that value.
    EXPECT_EQ(luaL_loadstring(L, "error({ code = 7 })"), 0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(lua_util::traced_pcall(L, 0, 0), LUA_ERRRUN);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "code");
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_settop(L, 0);

    // A call that succeeds prints nothing, not the last call's traceback.
    EXPECT_EQ(traced(L, "local x = 1", &status, &message), "");
    EXPECT_EQ(status, 0);
}

TEST(LuaUtil, TracedCallShortensADeepTraceback) {
    fixture::ScriptState state;
    lua_State* L = state.L;
    int status = 0;
    std::string message;
    std::string err =
        traced(L, "local function f(n) if n == 0 then error('bottom') end f(n - 1) end f(100)", &status, &message);
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(message, "game:1: bottom");
    // The first levels, a gap, and the last levels, as Lua's own traceback.
    EXPECT_NE(err.find("\n\t...\n"), std::string::npos) << err;
    EXPECT_NE(err.find("in main chunk\n"), std::string::npos) << err;
    EXPECT_LT(std::count(err.begin(), err.end(), '\n'), 30) << err;
}
