-- Integer arguments of library functions convert to the nearest integer,
-- ties to even (lua_tointeger); the places that stood for a C cast
-- (string.format's integer conversions, the bitwise operators) truncate.
dofile("harness.lua")

-- The integer string.sub reads for x, for |x| up to 10: positions 1 to 10
-- name the first half of `marks`, -10 to -1 the second half, 0 nothing.
local marks = "ABCDEFGHIJklmnopqrst"
local function converted(x)
  local c = marks:sub(x, x)
  if c == "" then return 0 end
  local at = marks:find(c, 1, true)
  return at <= 10 and at or at - 21
end

cases("rounding", {
  {"2.5 tie to even", 2.5, 2},
  {"3.5 tie to even", 3.5, 4},
  {"0.5 tie to even", 0.5, 0},
  {"1.5 tie to even", 1.5, 2},
  {"4.5 tie to even", 4.5, 4},
  {"9.5 tie to even", 9.5, 10},
  {"2.7 up", 2.7, 3},
  {"2.2 down", 2.2, 2},
  {"just below a half", 0.49999999999999994, 0},
  {"just above a half", 2.5000000000000004, 3},
  {"whole", 7, 7},
  {"-0.5 tie to even", -0.5, 0},
  {"-1.5 tie to even", -1.5, -2},
  {"-2.5 tie to even", -2.5, -2},
  {"-3.5 tie to even", -3.5, -4},
  {"-2.7 away from zero", -2.7, -3},
  {"-2.2 toward zero", -2.2, -2},
  {"-0.4", -0.4, 0},
}, function(r) return converted(r[2]) end)

local function pack(...) return {n = select("#", ...), ...} end
local function joined(...) local t = pack(...) return t.n .. ":" .. list(t) end
local function inserted(pos)
  local t = {"a", "b", "c"}
  table.insert(t, pos, "x")
  return table.concat(t)
end

cases("library functions", {
  {"string.sub start", function() return string.sub("abcdef", 2.7) end, "cdef"},
  {"string.sub start tie", function() return string.sub("abcdef", 2.5) end, "bcdef"},
  {"string.sub end", function() return string.sub("abcdef", 1, 2.6) end, "abc"},
  {"string.sub negative", function() return string.sub("abcdef", -2.7) end, "def"},
  {"select", function() return select(2.7, "a", "b", "c") end, "c"},
  {"select tie", function() return select(2.5, "a", "b", "c") end, "b"},
  {"select count", function() return joined(select(1.6, "a", "b", "c")) end, "2:b,c"},
  {"string.rep", function() return string.rep("ab", 2.5) end, "abab"},
  {"string.rep up", function() return string.rep("ab", 2.7) end, "ababab"},
  {"string.rep 0.6", function() return string.rep("ab", 0.6) end, "ab"},
  {"string.byte", function() return string.byte("abc", 1.5) end, 98},
  {"string.byte range", function() return joined(string.byte("abcd", 1.4, 2.6)) end, "3:97,98,99"},
  {"string.char", function() return string.char(65.5, 66.5, 66.7) end, "BBC"},
  {"table.insert", function() return inserted(1.6) end, "axbc"},
  {"table.insert tie", function() return inserted(2.5) end, "axbc"},
  {"table.insert 3.5", function() return inserted(3.5) end, "abcx"},
  {"unpack range", function() return joined(unpack({1, 2, 3, 4}, 1.5, 2.5)) end, "1:2"},
  {"unpack from 0.6", function() return joined(unpack({1, 2, 3}, 0.6)) end, "3:1,2,3"},
  {"math.random upper 0.6", function() return math.random(0.6) end, 1},
  {"math.random upper 0.4", function() return select(2, pcall(math.random, 0.4)) end,
   "bad argument #1 to '?' (interval is empty)"},
  {"math.random 1.5 to 2.4", function() return math.random(1.5, 2.4) end, 2},
  {"math.random 2.5 to 2.5", function() return math.random(2.5, 2.5) end, 2},
}, function(r) return r[2]() end)

-- Beyond the integer range, infinities and NaN convert as they always did here.
cases("out of range", {
  {"2^63 start", 2^63, "abc"},
  {"-2^63 start", -2^63, "abc"},
  {"1e300 start", 1e300, "abc"},
  {"infinity start", 1/0, "abc"},
  {"-infinity start", -1/0, "abc"},
  {"NaN start", 0/0, "abc"},
}, function(r) return string.sub("abc", r[2]) end)

cases("truncating places", {
  {"%d 2.7", "%d", 2.7, "2"},
  {"%d -2.7", "%d", -2.7, "-2"},
  {"%d 3.5", "%d", 3.5, "3"},
  {"%i -0.5", "%i", -0.5, "0"},
  {"%c 65.9", "%c", 65.9, "A"},
  {"%x 255.9", "%x", 255.9, "ff"},
  {"%o 8.9", "%o", 8.9, "10"},
  {"%u 3.7", "%u", 3.7, "3"},
}, function(r) return string.format(r[2], r[3]) end)

cases("bitwise operands truncate", {
  {"2.7 | 0", "2.7 | 0", 2},
  {"-2.7 & 7", "-2.7 & 7", 6},
  {"1 << 2.7", "1 << 2.7", 4},
}, function(r) return eval(r[2]) end)

-- A table key is not an integer argument: 2.7 stays its own key.
local t = {}
t[2.7] = "fraction"
check("table key", t[3], nil)
check("table key kept", t[2.7], "fraction")

finish()
