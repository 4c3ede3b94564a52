-- The interpreter loop's short paths (comparisons of two numbers, reads and
-- writes of tables, calls of Lua functions, returns without upvalues to close)
-- give what the general paths give: results, metamethods, hooks, errors and
-- their positions.
dofile("harness.lua")

-- what a case's function returns, or its error without the position
local function outcome(row)
  local ok, v = pcall(row[2])
  if ok then return v end
  return "error: " .. v:gsub("^[^:]*:%d+: ", "")
end

local nan, inf = 0 / 0, 1 / 0
local mt = {
  __lt = function(a, b) return a.v < b.v end,
  __le = function(a, b) return a.v <= b.v end,
  __eq = function(a, b) return a.v == b.v end,
}
local function box(v) return setmetatable({v = v}, mt) end

cases("compare", {
  {"lt", function() return 1 < 2 end, true},
  {"lt equal", function() return 2 < 2 end, false},
  {"le equal", function() return 2 <= 2 end, true},
  {"gt through lt", function() return 3 > 2 end, true},
  {"ge through le", function() return 1 >= 2 end, false},
  {"constant left", function() local x = 5 return 10 < x end, false},
  {"constant right", function() local x = 5 return x <= 5 end, true},
  {"eq", function() local x = 5 return x == 5 end, true},
  {"ne", function() local x = 5 return x ~= 5.5 end, true},
  {"zero signs", function() return 0 == -0 and not (0 < -0) and -0 <= 0 end, true},
  {"nan lt", function() return nan < nan or nan < 1 or 1 < nan end, false},
  {"nan le", function() return nan <= nan or nan <= 1 or 1 <= nan end, false},
  {"nan eq", function() return nan == nan end, false},
  {"nan ne", function() return nan ~= nan end, true},
  {"not nan ge", function() return not (nan >= 1) end, true},
  {"infinities", function() return -inf < inf and inf <= inf and inf == inf end, true},
  {"strings", function() return "a" < "b" and "b" <= "b" and "a" == "a" end, true},
  {"equal strings", function() local a, b = "run", "ru" return a == b .. "n" end, true},
  {"different strings", function() local a = "run" return a == "walk" end, false},
  {"ne strings", function() local a = "run" return a ~= "walk" and not (a ~= "run") end, true},
  {"long strings", function() local a = ("x"):rep(100) return a == ("xx"):rep(50) end, true},
  {"string and table", function() local a = "run" return a == {} end, false},
  {"string and number ne", function() return "1" == 1 end, false},
  {"metamethod lt", function() return box(1) < box(2) end, true},
  {"metamethod le", function() return box(3) <= box(2) end, false},
  {"metamethod eq", function() return box(1) == box(1) end, true},
  {"number with string", function() return 1 < "2" end, "error: src:1: attempt to compare number with string"},
  {"nil with number", function() return nil <= 1 end, "error: src:1: attempt to compare nil with number"},
  {"table with number", function() return {} < 1 end, "error: src:1: attempt to compare table with number"},
}, function(row)
  -- the position of an error is written "src:1" whatever line raised it
  local ok, v = pcall(row[2])
  if ok then return v end
  return "error: " .. v:gsub("^[^:]*:%d+:", "src:1:")
end)

cases("loop compare", {
  {"count below", "local n = 0 for i = 1, 100 do if i < 50 then n = n + 1 end end return n", 49},
  {"count at most", "local n = 0 for i = 1, 100 do if i <= 50 then n = n + 1 end end return n", 50},
  {"count equal", "local n = 0 for i = 1, 100 do if i % 10 == 0 then n = n + 1 end end return n", 10},
  {"while", "local i = 0 while i < 1000 do i = i + 3 end return i", 1002},
  {"error line", "local x = 1\nlocal y = {}\nreturn x < y", "error: src:3: attempt to compare number with table"},
}, function(row) return run(row[2]) end)

local base = {inherited = "from base", shadowed = "base"}
local derived = setmetatable({shadowed = "own", falsy = false}, {__index = base})
local computed = setmetatable({}, {__index = function(t, k) return "computed " .. tostring(k) end})
local env = setmetatable({}, {__index = function(t, k) return "global " .. k end})
local function in_env(src) local f = loadstring(src, "=src") setfenv(f, env) return f() end

cases("read", {
  {"array part", function() local t = {10, 20, 30} return t[2] end, 20},
  {"float key of a whole number", function() local t = {10, 20} return t[2.0] end, 20},
  {"negative zero key", function() local t = {[0] = "zero"} return t[-0] end, "zero"},
  {"nan key", function() local t = {} return t[0 / 0] == nil end, true},
  {"string key", function() local t = {x = 1} return t.x end, 1},
  {"absent key, no metatable", function() return ({}).x == nil end, true},
  {"absent key, metatable without __index", function() return setmetatable({}, {}).x == nil end, true},
  {"own field before __index", function() return derived.shadowed end, "own"},
  {"false is a value", function() return derived.falsy end, false},
  {"__index table", function() return derived.inherited end, "from base"},
  {"__index function", function() return computed[7] end, "computed 7"},
  {"string methods", function() local s = "abc" return s.upper(s) end, "ABC"},
  {"global", function() return in_env("return absent") end, "global absent"},
  {"global set in the environment", function() env.present = 1 return in_env("return present") end, 1},
  {"index a nil", function() local x return x.y end, "error: attempt to index local 'x' (a nil value)"},
  {"index a number", function() local x = 1 return x[1] end, "error: attempt to index local 'x' (a number value)"},
  {"error line", function()
    local ok, err = pcall(loadstring("local t = {}\n\nreturn t.a.b", "=src"))
    return err
  end, "src:3: attempt to index field 'a' (a nil value)"},
}, outcome)

cases("write", {
  {"new key", function() local t = {} t.x = 1 return t.x end, 1},
  {"present key", function() local t = {x = 1} t.x = 2 return t.x end, 2},
  {"array grows", function() local t = {} for i = 1, 100 do t[i] = i end return #t + t[100] end, 200},
  {"float key of a whole number", function() local t = {} t[3.0] = "c" return t[3] end, "c"},
  {"removal", function() local t = {x = 1} t.x = nil return next(t) == nil end, true},
  {"__newindex on a new key", function()
    local seen
    local t = setmetatable({}, {__newindex = function(_, k, v) seen = k .. "=" .. v end})
    t.a = 1
    return seen .. " " .. tostring(rawget(t, "a"))
  end, "a=1 nil"},
  {"__usedindex on a present key", function()
    local seen
    local t = setmetatable({a = 0}, {__usedindex = function(_, k, v) seen = k .. "=" .. v end})
    t.a = 1
    return seen .. " " .. rawget(t, "a")
  end, "a=1 0"},
  {"metatable set later", function()
    local t = {}
    t.a = 1
    setmetatable(t, {__newindex = function() error("caught", 0) end})
    t.a = 2
    local ok, err = pcall(function() t.b = 3 end)
    return t.a .. " " .. err
  end, "2 caught"},
  {"nil key", function() local t, k = {} t[k] = 1 end, "error: table index is nil"},
  {"nan key", function() local t = {} t[0 / 0] = 1 end, "error: table index is NaN"},
  {"index a nil", function() local x x.y = 1 end, "error: attempt to index local 'x' (a nil value)"},
  {"error line", function()
    local ok, err = pcall(loadstring("local t = {}\nlocal k\nt[k] = 1", "=src"))
    return err
  end, "src:3: table index is nil"},
}, outcome)

-- a chain of n tables, each the `__index' of the one before, the last one
-- holding `v'
local function chain(n)
  local last = {v = "found", m = function() return "method" end}
  for _ = 2, n do last = setmetatable({}, {__index = last}) end
  return last
end
local Base = {}
Base.__index = Base
function Base.new(x) return setmetatable({x = x}, Base) end
function Base:get() return self.x end
function Base:name() return "base" end
local Derived = setmetatable({}, {__index = Base})
Derived.__index = Derived
function Derived:name() return "derived" end
local open_class = setmetatable({}, {__index = function(t, k) return function() return k end end})
open_class.__index = open_class

cases("method", {
  {"own method", function() local o = {f = function(self) return self.v end, v = 3} return o:f() end, 3},
  {"class method", function() return Base.new(4):get() end, 4},
  {"inherited method", function() return setmetatable({x = 5}, Derived):get() end, 5},
  {"overridden method", function() return setmetatable({}, Derived):name() end, "derived"},
  {"own field shadows the class", function() local o = Base.new(1) o.name = function() return "own" end return o:name() end, "own"},
  {"class with __index function", function() return setmetatable({}, open_class):anything() end, "anything"},
  {"__index function sees the object", function()
    local o
    o = setmetatable({}, {__index = function(t, k) return function(self) return t == o and self == o and k end end})
    return o:probe()
  end, "probe"},
  {"100 tables", function() return chain(100):m() end, "method"},
  {"101 tables", function() return chain(101):m() end, "error: loop in gettable"},
  {"cycle", function() local a = {} setmetatable(a, {__index = a}) return a:m() end, "error: loop in gettable"},
  {"string method", function() return ("abc"):upper() end, "ABC"},
  {"absent method", function() return Base.new(1):nope() end, "error: attempt to call method 'nope' (a nil value)"},
  {"method of nil", function() local x return x:f() end, "error: attempt to index local 'x' (a nil value)"},
  {"method of a number", function() local x = 1 return x:f() end, "error: attempt to index local 'x' (a number value)"},
}, outcome)

cases("chain", {
  {"100 tables", function() return chain(100).v end, "found"},
  {"101 tables", function() return chain(101).v end, "error: loop in gettable"},
  {"absent at the end", function() return chain(50).w == nil end, true},
  {"array slot with __index", function()
    local t = setmetatable({1, nil, 3}, {__index = function(_, k) return "absent " .. k end})
    return t[1] .. " " .. t[2] .. " " .. t[3]
  end, "1 absent 2 3"},
  {"__index added after a miss", function()
    local mt = {}
    local t = setmetatable({}, mt)
    local before = t.x
    mt.__index = {x = 5}
    return tostring(before) .. " " .. t.x
  end, "nil 5"},
  {"__index removed", function()
    local mt = {__index = {x = 5}}
    local t = setmetatable({}, mt)
    local before = t.x
    mt.__index = nil
    return before .. " " .. tostring(t.x)
  end, "5 nil"},
  {"__index set with rawset", function()
    local mt = {}
    local t = setmetatable({}, mt)
    local before = t.x
    rawset(mt, "__index", {x = 6})
    return tostring(before) .. " " .. t.x
  end, "nil 6"},
}, outcome)

cases("object write", {
  {"present field of an object", function() local o = Base.new(1) o.x = 2 return o:get() end, 2},
  {"new field of an object", function() local o = Base.new(1) o.y = 3 return rawget(o, "y") end, 3},
  {"__newindex on a field set to nil", function()
    local seen
    local t = {a = 1}
    t.a = nil
    setmetatable(t, {__newindex = function(_, k, v) seen = k .. "=" .. v end})
    t.a = 2
    return seen .. " " .. tostring(rawget(t, "a"))
  end, "a=2 nil"},
  {"__newindex table", function()
    local store = {}
    local t = setmetatable({}, {__newindex = store})
    t.a = 1
    return tostring(rawget(t, "a")) .. " " .. store.a
  end, "nil 1"},
  {"__newindex leaves present keys", function()
    local t = setmetatable({a = 1}, {__newindex = function() error("called", 0) end})
    t.a = 2
    return t.a
  end, 2},
  {"__usedindex on an array slot", function()
    local seen
    local t = setmetatable({1, 2, 3}, {__usedindex = function(_, k, v) seen = k .. "=" .. v end})
    t[2] = 5
    return seen .. " " .. rawget(t, 2)
  end, "2=5 2"},
  {"__newindex on a nil array slot", function()
    local seen
    local t = {1, 2, 3}
    t[2] = nil
    setmetatable(t, {__newindex = function(_, k, v) seen = k .. "=" .. v end})
    t[2] = 9
    return seen .. " " .. tostring(rawget(t, 2))
  end, "2=9 nil"},
  {"array slot of an object", function() local o = setmetatable({1, 2}, Base) o[2] = 7 return o[1] + o[2] end, 8},
  {"many new fields", function()
    local t = setmetatable({}, Base)
    for i = 1, 200 do t["k" .. i] = i end
    local n = 0
    for _, v in pairs(t) do n = n + v end
    return n
  end, 20100},
}, outcome)

local inext = ipairs({})

cases("iterate", {
  {"pairs", function()
    local n, t = 0, {10, 20, 30, x = 1, y = 2, [2.5] = 3}
    for k, v in pairs(t) do n = n + v end
    return n
  end, 66},
  {"pairs, keys only", function()
    local keys = {}
    for k in pairs({a = 1, b = 2, 3}) do keys[#keys + 1] = tostring(k) end
    table.sort(keys)
    return table.concat(keys, ",")
  end, "1,a,b"},
  {"pairs, three variables", function()
    local r = ""
    for k, v, w in pairs({7}) do r = k .. v .. tostring(w) end
    return r
  end, "17nil"},
  {"next as the iterator", function() local n = 0 for _, v in next, {1, 2, 3} do n = n + v end return n end, 6},
  {"empty table", function() for _ in pairs({}) do return "entered" end return "none" end, "none"},
  {"clearing while iterating", function()
    local t = {1, 2, 3, a = 1, b = 2}
    for k in pairs(t) do t[k] = nil end
    return next(t) == nil
  end, true},
  {"pairs ignores __index", function()
    local n = 0
    for _ in pairs(setmetatable({1}, {__index = {2, 3, 4}})) do n = n + 1 end
    return n
  end, 1},
  {"invalid key", function() for _ in next, {}, "absent" do end end, "error: invalid key to 'next'"},
  {"ipairs", function() local n = 0 for i, v in ipairs({5, 6, 7}) do n = n + i * v end return n end, 38},
  {"ipairs stops at a hole", function() local n = 0 for i in ipairs({1, 2, nil, 4}) do n = i end return n end, 2},
  {"ipairs, one variable", function() local n = 0 for i in ipairs({1, 1, 1}) do n = n + i end return n end, 6},
  {"ipairs, three variables", function()
    local r = ""
    for i, v, w in ipairs({"a"}) do r = i .. v .. tostring(w) end
    return r
  end, "1anil"},
  {"ipairs over the hash part", function()
    local t = {}
    t[3], t[2], t[1] = "c", "b", "a"
    local r = ""
    for _, v in ipairs(t) do r = r .. v end
    return r
  end, "abc"},
  {"ipairs ignores __index", function()
    local n = 0
    for _ in ipairs(setmetatable({}, {__index = {1, 2}})) do n = n + 1 end
    return n
  end, 0},
  {"fractional control", function() local r for i, v in inext, {"a", "b"}, 0.5 do r = r or i .. v end return r end, "1a"},
  {"string control", function() local r for i, v in inext, {"a", "b"}, "1" do r = r or i .. v end return r end, "2b"},
  {"state not a table", function() for _ in inext, "x", 0 do end end,
   "error: bad argument #1 to '(for generator)' (table expected, got string)"},
  {"other iterators", function()
    local r = ""
    for w in string.gmatch("one two", "%a+") do r = r .. w:sub(1, 1) end
    return r
  end, "ot"},
  {"collection while iterating", function()
    local t = {}
    for i = 1, 100 do t[i] = {} t["k" .. i] = i end
    local n = 0
    for _, v in pairs(t) do collectgarbage("step") n = n + (type(v) == "number" and v or 0) end
    return n
  end, 5050},
}, outcome)

do  -- the call and return hooks see every call of an iterator
  local calls, returns = 0, 0
  local pnext = pairs({})
  debug.sethook(function(event)
    local f = debug.getinfo(2, "f").func
    if f == pnext or f == inext then
      if event == "call" then calls = calls + 1 else returns = returns + 1 end
    end
  end, "cr")
  for _ in pairs({1, 2, x = 3}) do end
  for _ in ipairs({1, 2}) do end
  debug.sethook()
  check("call hook sees each iterator call", calls, 4 + 3)
  check("return hook sees each iterator return", returns, 4 + 3)
end

local catmt = {__concat = function(a, b) return type(a) .. "+" .. type(b) end}

cases("concat", {
  {"string and integer", function() local i = 42 return "k" .. i end, "k42"},
  {"integer first", function() local i = -7 return i .. "k" end, "-7k"},
  {"two numbers", function() local a, b = 1, 2 return a .. b end, "12"},
  {"many operands", function() local a, b = 3, 0.5 return "x" .. a .. "," .. b .. "," .. -a .. "" end, "x3,0.5,-3"},
  {"numbers of every kind", function()
    local r = {}
    local negzero = -tonumber("0")
    for _, n in ipairs({0, negzero, 1e14 - 1, 1e14, -1e14, 1e15, 2^53, 2^63, 0.1, -2.5, 1 / 0, -1 / 0}) do
      r[#r + 1] = "" .. n .. "|" .. n
    end
    return table.concat(r, " ") .. " " .. (0 / 0 .. ""):gsub("-", "")
  end, "0|0 -0|-0 99999999999999|99999999999999 1e+14|1e+14 -1e+14|-1e+14 1e+15|1e+15 " ..
       "9.007199254741e+15|9.007199254741e+15 9.2233720368548e+18|9.2233720368548e+18 0.1|0.1 " ..
       "-2.5|-2.5 inf|inf -inf|-inf nan"},
  {"empty string after a number", function() local a = 5 return a .. "" end, "5"},
  {"number and __concat", function() local t = setmetatable({}, catmt) return 1 .. t end, "number+table"},
  {"__concat and number", function() local t = setmetatable({}, catmt) return t .. 1 end, "table+number"},
  {"chain through __concat", function() local t = setmetatable({}, catmt) return "a" .. 2 .. t end, "anumber+table"},
  {"table", function() local a = 1 return a .. {} end, "error: attempt to concatenate a table value"},
  {"nil local", function() local a, b = 1 return a .. b end, "error: attempt to concatenate local 'b' (a nil value)"},
}, outcome)

-- runs `src' with globals in `genv'
local function with_env(genv, src) local f = loadstring(src, "=src") setfenv(f, genv) return f() end

cases("global write", {
  {"present global", function() return with_env({x = 1}, "x = x + 1 return x") end, 2},
  {"new global", function() local e = {} with_env(e, "y = 3") return e.y end, 3},
  {"strict environment", function()
    local e = setmetatable({x = 1}, {__newindex = function(_, k) error("new global " .. k, 0) end})
    local ok, err = pcall(with_env, e, "x = 5 z = 1")
    return e.x .. " " .. err
  end, "5 new global z"},
  {"global set to nil", function()
    local seen
    local e = {x = 1}
    with_env(e, "x = nil")
    setmetatable(e, {__newindex = function(_, k, v) seen = k .. "=" .. v end})
    with_env(e, "x = 2")
    return seen .. " " .. tostring(rawget(e, "x"))
  end, "x=2 nil"},
  {"__usedindex on a global", function()
    local seen
    local e = setmetatable({x = 1}, {__usedindex = function(_, k, v) seen = k .. "=" .. v end})
    with_env(e, "x = 7")
    return seen .. " " .. rawget(e, "x")
  end, "x=7 1"},
  {"__newindex table", function()
    local store = {}
    local e = setmetatable({}, {__newindex = store})
    with_env(e, "w = 4")
    return tostring(rawget(e, "w")) .. " " .. store.w
  end, "nil 4"},
}, outcome)

local function sum(a, b, c) local d, e return (a or 0) + (b or 0) + (c or 0), d, e end
local function deep(n) if n == 0 then return 0 end return 1 + deep(n - 1) end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local callable = setmetatable({}, {__call = function(self, x) return x * 2 end})

cases("call", {
  {"extra arguments dropped", function() return sum(1, 2, 3, 4, 5) end, 6},
  {"missing arguments nil", function() return sum(1) end, 1},
  {"locals start nil", function() local _, d, e = sum(1, 2) return d == nil and e == nil end, true},
  {"results counted", function() return select("#", sum(1, 2, 3)) end, 3},
  {"recursion", function() return fib(20) end, 6765},
  {"deep recursion", function() return deep(10000) end, 10000},
  {"vararg callee", function() return (function(...) return select("#", ...) end)(1, nil, 3) end, 3},
  {"callable table", function() return callable(21) end, 42},
  {"not callable", function() local x = 1 return x(2) end, "error: attempt to call local 'x' (a number value)"},
  {"stack overflow", function()
    local function down() return 1 + down() end
    local ok, err = pcall(down)
    return not ok and err:find("stack overflow", 1, true) ~= nil
  end, true},
  {"error position in callee", function()
    local f = loadstring("local function g(x)\n  return x + nil\nend\nreturn g(1)", "=src")
    local ok, err = pcall(f)
    return err
  end, "src:2: attempt to perform arithmetic on a nil value"},
  {"traceback through calls", function()
    local f = loadstring("local function g() return debug.traceback() end\n" ..
                         "local function h() local t = g() return t end\nreturn h()", "=src")
    local t = f()
    return t:find("src:1: in function 'g'", 1, true) ~= nil and t:find("src:2:", 1, true) ~= nil
  end, true},
}, outcome)

do  -- call, return and line hooks see every Lua call as before
  local counts = {call = 0, ["return"] = 0, ["tail return"] = 0}
  debug.sethook(function(event) counts[event] = (counts[event] or 0) + 1 end, "cr")
  fib(10)
  debug.sethook()
  -- fib(10) makes 177 calls; sethook's own return and the call of sethook
  -- that ends the hook are counted too
  check("call hook sees each call", counts.call, 177 + 1)
  check("return hook sees each return", counts["return"], 177 + 1)

  local lines = {}
  local f = loadstring("local function g(x)\n  return x + 1\nend\nlocal y = g(1)\nreturn g(y)", "=src")
  debug.sethook(function(_, line)
    if debug.getinfo(2, "S").source == "=src" then lines[#lines + 1] = line end
  end, "l")
  f()
  debug.sethook()
  check("line hook through calls", list(lines), "3,4,2,5,2")
end

do  -- returns close the upvalues of their own frame only
  local function make(n)
    local fs = {}
    for i = 1, n do fs[i] = function() return i end end
    return fs
  end
  local fs = make(3)
  check("each loop closure keeps its own value", fs[1]() + fs[2]() * 10 + fs[3]() * 100, 321)
  local function counter()
    local c = 0
    return function() c = c + 1 return c end
  end
  local a, b = counter(), counter()
  a() a()
  check("closed upvalues are separate", a() * 10 + b(), 31)
  local outer = 0
  local function bump() outer = outer + 1 end  -- an open upvalue outside the callee
  for _ = 1, 5 do bump() end
  check("open upvalue of the caller stays shared", outer, 5)
  local function rec(n)  -- a recursive local function keeps its own upvalue open
    if n == 0 then return function() return n end end
    local r = rec(n - 1)
    return r
  end
  check("closure from a deep frame", rec(5)(), 0)
end

finish()
