-- The standard libraries given extreme and hostile arguments: every call
-- returns or raises an ordinary error, and none may crash the process or
-- reach undefined behaviour (the tests also run under the sanitizers).
dofile("harness.lua")

local nan, inf, big, small = 0 / 0, 1 / 0, 2 ^ 31 - 1, -2 ^ 31

-- {name, function, want}: want is the first result, or "error: <pattern>"
-- for an ordinary error whose message must contain the pattern.
local function case(name, fn, want)
  local ok, got = pcall(fn)
  if type(want) == "string" and want:sub(1, 7) == "error: " then
    check(name, not ok and tostring(got):find(want:sub(8), 1, true) ~= nil and want or tostring(got), want)
  elseif ok then
    check(name, got, want)
  else
    check(name, "raised " .. tostring(got), want)
  end
end

local function returns(fn) return function() fn() return true end end

-- Table keys out of the int range, NaN and the int range's ends.
case("read t[2^40]", function() return ({})[2 ^ 40] end, nil)
case("read t[nan]", function() return ({})[nan] end, nil)
case("read t[-inf]", function() return ({})[-inf] end, nil)
case("write t[nan]", function() local t = {} t[nan] = 1 end, "error: table index is NaN")
case("key -2^31", function() local t = {} t[small] = "lo" t[big] = "hi" return t[small] .. t[big] end, "lohi")
case("key 2^63", function() local t = {} t[2 ^ 63] = 1 return t[2 ^ 63] end, 1)
case("next after a huge key", function() local t = {[2 ^ 53] = 1} return next(t, 2 ^ 53) end, nil)

-- unpack and select over the whole int range.
case("unpack whole range", function() return unpack({}, small, big) end, "error: too many results to unpack")
case("unpack to 2^31-1", function() local t = {[big - 1] = "b", [big] = "a"} return table.concat({unpack(t, big - 1, big)}) end, "ba")
case("unpack from -2^31", function() return select("#", unpack({}, small, small + 2)) end, 3)
case("unpack nan bounds", function() return select("#", unpack({1, 2}, nan, nan)) end, 1)
case("unpack huge count", function() return unpack({}, 1, 1e7) end, "error: too many results to unpack")
case("select -2^31", function() return select(small, 1, 2) end, "error: index out of range")
case("select 2^31-1", function() return select("#", select(big, 1, 2)) end, 0)
case("select nan", function() return select(nan, 1, 2) end, "error: index out of range")

-- string.format with numbers no integer type holds.
case("format %d 2^70", function() return type(string.format("%d", 2 ^ 70)) end, "string")
case("format %d nan", function() return type(string.format("%d %i", nan, -inf)) end, "string")
case("format %x -1", function() return string.format("%x", -1):match("^f+$") ~= nil end, true)
case("format %X 2^63", function() return string.format("%X", 2 ^ 63) end, "8000000000000000")
case("format %o inf", function() return type(string.format("%o %u", inf, -inf)) end, "string")
case("format %c huge", function() return #string.format("%c%c", 1e20, nan) end, 0)
case("format %5.1x", function() return string.format("%5.1x", 255) end, "   ff")
case("format wide float", function() return #string.format("%99.99f", 1e308) end, 409)
case("format width too long", function() return string.format("%100d", 1) end, "error: invalid format (width or precision too long)")
case("format missing value", function() return string.format("%d %d", 1) end, "error: bad argument #3 to 'format' (no value)")
case("format bad option", function() return string.format("%y", 1) end, "error: invalid option '%y' to 'format'")
case("format %q of zeros", function() return #string.format("%q", ("\0"):rep(10)) end, 42)

-- Positions and counts at the ends of the range.
case("sub whole range", function() return ("abc"):sub(small, big) end, "abc")
case("sub huge and nan", function() return ("abc"):sub(1e300, -1e300) .. ("abc"):sub(nan) end, "abc")
case("byte whole range", function() return select("#", ("abc"):byte(small, big)) end, 3)
case("byte huge", function() return ("abc"):byte(1e300) end, nil)
case("char out of range", function() return string.char(256) end, "error: invalid value")
case("char nan", function() return #string.char(nan, 2 ^ 32 + 65) end, 2)
case("rep negative", function() return ("ab"):rep(small) end, "")
case("rep nan", function() return ("ab"):rep(nan) end, "")
case("find init huge", function() return ("abc"):find("b", big) end, nil)
case("find init -2^31", function() return ("abc"):find("b", small) end, 2)
case("find init nan", function() return ("abc"):find("c", nan, true) end, 3)
case("gmatch over nothing", function() local n = 0 for _ in (""):gmatch("x*") do n = n + 1 end return n end, 1)
case("gsub count huge", function() return (("aaa"):gsub("a", "b", big)) end, "bbb")
case("gsub count -2^31", function() return (("aaa"):gsub("a", "b", small)) end, "aaa")

-- Patterns: nesting depth, captures, malformed forms.
local deep = ("a?"):rep(300000)
case("pattern too deep", function() return ("a"):rep(300000):find(deep) end, "error: pattern too complex")
case("pattern at the depth limit", function() return ("a"):rep(150):find(("a?"):rep(150)) end, 1)
case("many quantifiers", function() return (("x"):rep(250)):match(("x*"):rep(250)) ~= nil end, "error: pattern too complex")
case("too many captures", function() return ("a"):rep(40):find(("(a)"):rep(40)) end, "error: too many captures")
case("pattern ends with %", function() return ("a"):find("a%") end, "error: malformed pattern (ends with '%')")
case("pattern missing ]", function() return ("a"):find("[a") end, "error: malformed pattern (missing ']')")
case("unbalanced %b", function() return ("a"):find("%b") end, "error: unbalanced pattern")
case("bad capture index", function() return ("abc"):gsub("%w", "%9") end, "error: invalid capture index")
case("frontier without [", function() return ("abc"):find("%fa") end, "error: missing '[' after '%f' in pattern")
case("unfinished capture", function() return ("abc"):find("(a") end, "error: unfinished capture")
case("recursive gsub", function()
  local function g(s) return (s:gsub(".", g)) end
  return g("abc")
end, "error: stack overflow")

-- table library ranges.
case("concat at 2^31-1", function() return table.concat({}, "", big, big) end, "error: invalid value (nil) at index 2147483647 in table for 'concat'")
case("concat from -2^31", function() return table.concat({[small] = "a", [small + 1] = "b"}, ",", small, small + 1) end, "a,b")
case("concat empty range", function() return table.concat({}, "x", big, small) end, "")
case("insert at 2^31-1", function() local t = {} table.insert(t, big, "x") return t[big] end, "x")
case("remove at 2^31-1", function() return table.remove({1}, big) end, nil)
case("remove at -2^31", function() return table.remove({1}, small) end, nil)
case("sort with a bad order", function()
  local t = {} for i = 1, 100 do t[i] = i % 7 end
  table.sort(t, function() return true end)
end, "error: invalid order function for sorting")
case("maxn of huge keys", function() return table.maxn({[2 ^ 60] = 1, [nan ~= nan and 1 or 2] = 1}) end, 2 ^ 60)

-- math with hostile numbers.
case("random whole int range", function() local r = math.random(small, big) return r >= small and r <= big end, true)
case("random empty", function() return math.random(0) end, "error: interval is empty")
case("random 2^31", function() return math.random(2 ^ 31) end, "error: interval is empty")
case("random nan", function() return math.random(1, nan) end, "error: interval is empty")
case("randomseed nan", returns(function() math.randomseed(nan) math.randomseed(inf) end), true)
case("ldexp huge exponents", function() return math.ldexp(1, big) == inf and math.ldexp(1, small) == 0 end, true)
case("frexp nan", function() return math.frexp(nan) ~= math.frexp(nan) end, true)
case("fmod by zero", function() local x = math.fmod(1, 0) return x ~= x end, true)
case("floor and ceil nan", function() local a, b = math.floor(nan), math.ceil(-inf) return a ~= a and b == -inf end, true)
case("max of nothing", function() return math.max() end, "error: bad argument #1 to 'max' (number expected, got no value)")

-- tonumber bases and tostring.
case("tonumber base 37", function() return tonumber("z", 37) end, "error: base out of range")
case("tonumber base 2^31", function() return tonumber("10", 2 ^ 31) end, "error: base out of range")
case("tonumber base nan", function() return tonumber("10", nan) end, "error: base out of range")
case("tonumber base 36", function() return tonumber("zz", 36) end, 1295)
case("tonumber overflowing digits", function() return tonumber(("f"):rep(40), 16) ~= nil end, true)
case("tostring nan", function() return type(tostring(nan)) end, "string")

-- Coroutines used wrongly.
case("resume the running coroutine", function()
  local co
  co = coroutine.create(function() return coroutine.resume(co) end)
  local _, ok, err = coroutine.resume(co)
  return err
end, "cannot resume running coroutine")
case("wrap calling itself", function()
  local f
  f = coroutine.wrap(function() f() end)
  f()
end, "error: cannot resume running coroutine")
case("resume a dead coroutine", function()
  local co = coroutine.create(function() end)
  coroutine.resume(co)
  return select(2, coroutine.resume(co))
end, "cannot resume dead coroutine")
case("yield outside a coroutine", function() coroutine.yield(1) end, "error: attempt to yield across metamethod/C-call boundary")
case("yield across pcall", function()
  local co = coroutine.create(function() return select(2, pcall(coroutine.yield, 1)) end)
  return select(2, coroutine.resume(co))
end, "attempt to yield across metamethod/C-call boundary")
case("status of a non-coroutine", function() return coroutine.status(1) end, "error: bad argument #1 to 'status' (coroutine expected)")
case("nested resumes", function()
  local function nest(n)
    if n == 0 then return 0 end
    local co = coroutine.create(nest)
    local ok, v = coroutine.resume(co, n - 1)
    if not ok then error(v, 0) end
    return v + 1
  end
  return nest(300)
end, "error: C stack overflow")

-- Recursion and error handlers.
case("non-tail recursion", function() local function f() return 1 + f() end return f() end, "error: stack overflow")
case("__index recursion", function()
  local t = setmetatable({}, {})
  getmetatable(t).__index = function(t, k) return t[k] end
  return t.x
end, "error: C stack overflow")
case("error handler that fails", function() return select(2, xpcall(error, error)) end, "error in error handling")
case("error level huge", function() error("x", big) end, "error: x")
case("getfenv level huge", function() return getfenv(big) end, "error: invalid level")
case("setfenv level -2^31", function() return setfenv(small, {}) end, "error: level must be non-negative")
case("newproxy bad argument", function() return newproxy(1) end, "error: boolean or proxy expected")
case("collectgarbage extremes", returns(function()
  collectgarbage("step", big)
  collectgarbage("setstepmul", small)
  collectgarbage("setpause", big)
  collectgarbage("step", small)
  collectgarbage("setpause", 200)
  collectgarbage("setstepmul", 200)
  collectgarbage()
end), true)

-- bmlua's debug and io libraries: an option that would make lua_getinfo
-- take a stray value for a function, and a userdata that only borrowed the
-- file metatable, which holds no FILE pointer.
case("getinfo level with '>'", function() return debug.getinfo(1, ">S") end, "error: invalid option")
case("getinfo function with '>'", function() return debug.getinfo(print, ">S") end, "error: invalid option")
case("getinfo level still works", function() return debug.getinfo(1, "S").what end, "Lua")
local function borrowed()
  local u = newproxy()
  debug.setmetatable(u, getmetatable(io.stdout))
  return u
end
case("io.close of a borrowed handle", function() return io.close(borrowed()) end, "error: FILE* expected")
case("close method of a borrowed handle", function() return borrowed():close() end, "error: FILE* expected")
case("read method of a borrowed handle", function() return borrowed():read() end, "error: FILE* expected")
case("write method of a borrowed handle", function() return borrowed():write("x") end, "error: FILE* expected")
case("io.input with a borrowed handle", function() return io.input(borrowed()) end, "error: FILE* expected")
case("io.output with a borrowed handle", function() return io.output(borrowed()) end, "error: FILE* expected")
case("io.lines with a borrowed handle", function() return io.lines(borrowed()) end, "error: string expected")
case("tostring of a borrowed handle", function() return tostring(borrowed()) end, "error: FILE* expected")
case("io.type of a borrowed handle", function() return io.type(borrowed()) end, nil)
case("collecting a borrowed handle", returns(function()
  for _ = 1, 3 do borrowed() end
  collectgarbage()
end), true)
case("close of a handle with a foreign environment", function()
  local f = io.tmpfile()
  local env = debug.getfenv(f)
  debug.setfenv(f, {__close = io.close})
  local ok, err = pcall(f.close, f)
  debug.setfenv(f, env)
  io.close(f)
  error(err)
end, "error: file handle has no close function")
case("io.type of a real handle", function() return io.type(io.stdout) end, "file")

-- The compiler given deep nesting.
local function compiles(src) local f, err = loadstring(src) return f and "ok" or err end
case("deep parentheses", function() return compiles("return " .. ("("):rep(300) .. "1" .. (")"):rep(300)):match("too many syntax levels") end, "too many syntax levels")
case("deep constructors", function() return compiles("return " .. ("{"):rep(10000)):match("too many syntax levels") end, "too many syntax levels")
case("deep unary operators", function() return compiles("return " .. ("- "):rep(100000) .. "1"):match("too many syntax levels") end, "too many syntax levels")
case("long concatenation", function() return compiles("return 'x'" .. (" .. 'x'"):rep(1000)):match("too many syntax levels") end, "too many syntax levels")
case("long field chain", function() return compiles("return a" .. (".b"):rep(100000)) end, "ok")
case("deep functions", function() return compiles(("function f() "):rep(300) .. ("end "):rep(300)):match("too many syntax levels") end, "too many syntax levels")

finish()
