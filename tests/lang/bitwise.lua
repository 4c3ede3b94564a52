-- The bitwise operators: the 32-bit conversion, folded and executed alike,
-- string coercion, metamethods and the arithmetic error.
dofile("harness.lua")

-- {label, left, operator, right, want}: each row is computed three ways,
-- folded from numerals, executed on locals and executed on constants.
local binary = {
  {"and", "5", "&", "3", 1},
  {"or", "5", "|", "3", 7},
  {"xor", "5", "^^", "3", 6},
  {"shl", "1", "<<", "4", 16},
  {"shr", "256", ">>", "4", 16},
  {"truncates 3.9", "3.9", "&", "7", 3},
  {"truncates -3.9", "-3.9", "&", "7", 5},
  {"-3.9 whole", "-3.9", "|", "0", 4294967293},
  {"-0.5", "-0.5", "|", "0", 0},
  {"-1", "-1", "|", "0", 4294967295},
  -- -2^31 itself as a constant trips stock Lua's own integer-key overflow
  -- in the sanitizer build; a fraction below it truncates to the same value
  {"-2^31", "-2147483648.5", "&", "-1", 2147483648},
  {"-2^31+1", "-2147483647", "&", "-1", 2147483649},
  {"2^32", "4294967296", "|", "0", 0},
  {"2^32+5", "4294967301", "&", "255", 5},
  {"2^53", "9007199254740992", "|", "1", 1},
  {"below 2^63", "9223372036854774784", "|", "0", 4294966272},
  {"2^63", "9223372036854775808", "|", "0", 0},
  {"-2^63", "-9223372036854775808", "|", "0", 0},
  {"below -2^63", "-9223372036854777856", "|", "0", 0},
  {"infinity", "1e999", "|", "0", 0},
  {"-infinity", "-1e999", "|", "0", 0},
  {"count 31", "1", "<<", "31", 2147483648},
  {"count 32", "1", "<<", "32", 1},
  {"count 33", "1", "<<", "33", 2},
  {"count -1", "1", "<<", "-1", 2147483648},
  {"count 2^40", "1", "<<", "1099511627776", 1},
  {"count 3.9", "1", "<<", "3.9", 8},
  {"shr count 32", "8", ">>", "32", 8},
  {"shr -1 by 28", "-1", ">>", "28", 15},
  {"shr -8 by 1", "-8", ">>", "1", 2147483644},
  {"shr count -1", "-1", ">>", "-1", 1},
  {"bits lost", "3", "<<", "30", 3221225472},
  {"bits lost 31", "3", "<<", "31", 2147483648},
  {"bits lost 5", "5", "<<", "31", 2147483648},
  {"hex numeral", "0xFF00", "^^", "0x0FF0", 0xF0F0},
}
cases("folded", binary, function(r)
  return eval(r[2] .. " " .. r[3] .. " " .. r[4])
end)
cases("executed", binary, function(r)
  return run("local a, b = " .. r[2] .. ", " .. r[4] .. " return a " .. r[3] .. " b")
end)
cases("constant right", binary, function(r)
  return run("local a = " .. r[2] .. " return a " .. r[3] .. " " .. r[4])
end)
cases("constant left", binary, function(r)
  return run("local b = " .. r[4] .. " return " .. r[2] .. " " .. r[3] .. " b")
end)

local unary = {
  {"~0", "0", 4294967295},
  {"~-1", "-1", 0},
  {"~0.5", "0.5", 4294967295},
  {"~4294967295", "4294967295", 0},
  {"~3.9", "3.9", 4294967292},
  {"~2^63", "9223372036854775808", 4294967295},
  {"~infinity", "1e999", 4294967295},
}
cases("folded not", unary, function(r) return eval("~" .. r[2]) end)
cases("executed not", unary, function(r) return run("local a = " .. r[2] .. " return ~a") end)
check("nan", run("local a = 0/0 return a | 0"), 0)
check("not nan", run("local a = 0/0 return ~a"), 4294967295)
check("result is a number", type(~0), "number")

-- Strings that are numerals go through the fallback and give the same results.
cases("coercion", {
  {"hex string", [["0x10" & 31]], 16},
  {"not string", [[~"1"]], 4294967294},
  {"and", [["12" & 10]], 8},
  {"both strings", [["12" | "3"]], 15},
  {"spaces", [[" 12 " ^^ 10]], 6},
  {"right string", [[1 << "4"]], 16},
  {"truncated string", [["3.9" >> 1]], 1},
  {"negative string", [["-1" >> 28]], 15},
}, function(r) return eval(r[2]) end)

-- The arithmetic error blames the first operand that is not a number.
tg, tt = "abc", {f = "x"}
cases("error", {
  {"constant string", [[return "abc" & 1]], "error: src:1: attempt to perform arithmetic on a string value"},
  {"local", [[local x return x & 1]], "error: src:1: attempt to perform arithmetic on local 'x' (a nil value)"},
  {"local right", [[local x return 1 | x]], "error: src:1: attempt to perform arithmetic on local 'x' (a nil value)"},
  {"global", [[return tg ^^ 1]], "error: src:1: attempt to perform arithmetic on global 'tg' (a string value)"},
  {"field", [[return tt.f << 1]], "error: src:1: attempt to perform arithmetic on field 'f' (a string value)"},
  {"upvalue", [[local u = {} return (function() return u >> 1 end)()]],
   "error: src:1: attempt to perform arithmetic on upvalue 'u' (a table value)"},
  {"not", [[local b = true return ~b]], "error: src:1: attempt to perform arithmetic on local 'b' (a boolean value)"},
  {"not constant", [[return ~nil]], "error: src:1: attempt to perform arithmetic on a nil value"},
  {"! is ~", [[return !false]], "error: src:1: attempt to perform arithmetic on a boolean value"},
  {"first blamed", [[local a, b = {}, "z" return a & b]], "error: src:1: attempt to perform arithmetic on local 'a' (a table value)"},
  {"second blamed", [[local a, b = "1", {} return a & b]], "error: src:1: attempt to perform arithmetic on local 'b' (a table value)"},
  -- a register last written by a bitwise instruction has no name, as after ADD
  {"result unnamed", [[local t = setmetatable({}, {__and = function() return {} end}) return (t & 1) + 1]],
   "error: src:1: attempt to perform arithmetic on a table value"},
  {"only __add", [[local t = setmetatable({}, {__add = function() return 1 end}) return t & 1]],
   "error: src:1: attempt to perform arithmetic on local 't' (a table value)"},
}, function(r) return run(r[2]) end)

-- Each event gets (first, second) in source order; __not gets its operand twice.
local seen
local function recorder(name)
  return function(a, b) seen = name .. ":" .. type(a) .. "," .. type(b) return name end
end
local mt = {__and = recorder("and"), __or = recorder("or"), __xor = recorder("xor"),
            __shl = recorder("shl"), __shr = recorder("shr"), __not = recorder("not")}
local t = setmetatable({}, mt)
cases("metamethod", {
  {"and", function() return t & 1 end, "and:table,number"},
  {"and right", function() return 1 & t end, "and:number,table"},
  {"or", function() return t | "x" end, "or:table,string"},
  {"xor right", function() return 2 ^^ t end, "xor:number,table"},
  {"shl", function() return t << 1 end, "shl:table,number"},
  {"shr right", function() return 1 >> t end, "shr:number,table"},
  {"not", function() return ~t end, "not:table,table"},
}, function(r)
  local result = r[2]()
  return result == seen:match("^%a+") and seen or "result " .. tostring(result)
end)

local got
local a = setmetatable({}, {__shl = function(x, y) got = "a" return 1 end})
local b = setmetatable({}, {__shl = function(x, y) got = "b" return 2 end})
check("first operand's handler", a << b, 1)
check("first operand's handler called", got, "a")
check("second when first has none", 1 << b, 2)
local same
local n = setmetatable({}, {__not = function(x, y) same = rawequal(x, y) end})
check("not returns nil", ~n, nil)
check("not operand twice", same, true)
local callable = setmetatable({}, {__call = function(self, x, y) return "called" end})
check("callable handler", setmetatable({}, {__and = callable}) & 1, "called")
local u = newproxy(true)
getmetatable(u).__or = function(x, y) return y end
check("userdata handler", u | 9, 9)
local smt = getmetatable("")
smt.__and = function(x, y) return "string " .. x end
check("string handler after failed coercion", "abc" & 1, "string abc")
check("numeral strings still coerce", "6" & 3, 2)
smt.__and = nil

-- The events cached in the metatable's flags byte keep working.
local log = {}
local proxy = setmetatable({}, {
  __index = function(_, k) return "i" .. k end,
  __newindex = function(_, k) log[#log+1] = "n" .. k end,
  __eq = function() return true end,
  __lt = function() return true end,
  __concat = function() return "cat" end,
  __call = function() return "call" end,
  __unm = function() return "unm" end,
})
proxy.z = 1
check("__index", proxy.y, "iy")
check("__newindex", log[1], "nz")
check("__eq", proxy == setmetatable({}, getmetatable(proxy)), true)
check("__lt", proxy < proxy, true)
check("__concat", proxy .. "", "cat")
check("__call", proxy(), "call")
check("__unm", -proxy, "unm")
local weak = setmetatable({}, {__mode = "k"})
weak[{}] = 1
collectgarbage()
check("__mode", next(weak), nil)
local collected = false
local gc = newproxy(true)
getmetatable(gc).__gc = function() collected = true end
gc = nil
collectgarbage()
check("__gc", collected, true)

-- A register that held a bitwise result and then gets another number by
-- any other way: the next bitwise operator must see the new number.
local up = 6 ^^ 0
local function setup(v) up = v end
cases("a new number in a register", {
  {"mul", function() local a = 6 ^^ 0 a = a * 2 return a ^^ 0 end, 12},
  {"div", function() local a = 6 ^^ 0 a = a / 2 return a | 0 end, 3},
  {"mod", function() local a = 6 ^^ 0 a = a % 4 return a | 0 end, 2},
  {"pow", function() local a = 6 ^^ 0 a = a ^ 2 return a | 0 end, 36},
  {"unm", function() local a = 6 ^^ 0 a = -a return a & 0xFF end, 250},
  {"sum", function() local a = 6 ^^ 0 a = a + 0.5 return a | 0 end, 6},
  {"difference", function() local a = 6 ^^ 0 a = a - 7 return a >> 28 end, 15},
  {"length", function() local a = 6 ^^ 0 a = #"abcde" return a | 0 end, 5},
  {"call", function() local a = 6 ^^ 0 a = math.floor(9.5) return a | 0 end, 9},
  {"constant", function() local a = 6 ^^ 0 a = 2.5 return a | 0 end, 2},
  {"table", function() local t = {6 ^^ 0} t[1] = t[1] * 3 local a = t[1] return a ^^ 0 end, 18},
  {"upvalue", function() setup(up * 5) local a = up return a | 0 end, 30},
  {"coerced", function() local a = 6 ^^ 0 a = "7" | a return a end, 7},
  {"loop", function()
     local a, seen = 1 << 0, {}
     for i = 1, 6 do
       a = (a << 1) ^^ i
       if i % 2 == 0 then a = a * 3 end
       seen[#seen + 1] = a & 0xFFFF
     end
     return list(seen)
   end, "3,12,27,150,297,1788"},
}, function(r) return r[2]() end)

finish()
