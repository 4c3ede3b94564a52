-- __usedindex: assignments to keys that already hold a value.
dofile("harness.lua")

local calls
local function recorder()
  calls = {}
  return function(t, k, v) calls[#calls + 1] = {t, k, v} end
end

do  -- present keys go to the handler, absent keys are stored
  local f = recorder()
  local t = setmetatable({x = 1}, {__usedindex = f})
  t.x = 2
  check("present key: handler called", #calls, 1)
  check("present key: handler gets the table", calls[1][1], t)
  check("present key: handler gets the key", calls[1][2], "x")
  check("present key: handler gets the value", calls[1][3], 2)
  check("present key: old value kept", rawget(t, "x"), 1)
  t.y = 3
  check("absent key: no call", #calls, 1)
  check("absent key: stored", rawget(t, "y"), 3)
  t.x = nil
  check("nil assignment: handler called", #calls, 2)
  check("nil assignment: value passed", calls[2][3], nil)
  check("nil assignment: key stays", rawget(t, "x"), 1)
  rawset(t, "x", 5)
  check("rawset: no call", #calls, 2)
  check("rawset: stored", t.x, 5)
  local n = 0
  for k, v in pairs(t) do n = n + 1 end
  check("pairs sees the contents", n, 2)
  check("next sees the contents", next(t, nil) ~= nil, true)
end

do  -- a handler table takes the assignment with its own rules
  local seen = {}
  local u = setmetatable({x = "old"}, {})
  local t = setmetatable({x = 1, y = 1}, {__usedindex = u})
  t.x = 2
  check("table handler: stored in u", rawget(u, "x"), 2)
  check("table handler: t unchanged", rawget(t, "x"), 1)
  getmetatable(u).__newindex = function(tab, k, v) seen.newindex = {tab, k, v} end
  getmetatable(u).__usedindex = function(tab, k, v) seen.usedindex = {tab, k, v} end
  t.y = 3  -- absent in u: u's __newindex
  check("table handler: u's __newindex", seen.newindex and seen.newindex[2], "y")
  check("table handler: __newindex gets u", seen.newindex and seen.newindex[1], u)
  t.x = 4  -- present in u: u's __usedindex
  check("table handler: u's __usedindex", seen.usedindex and seen.usedindex[3], 4)
  check("table handler: __usedindex gets u", seen.usedindex and seen.usedindex[1], u)
  check("table handler: u keeps its value", rawget(u, "x"), 2)
end

do  -- __newindex and __usedindex split the keys between them
  local log = {}
  local t = setmetatable({a = 1}, {
    __newindex = function(_, k) log[#log + 1] = "new " .. k end,
    __usedindex = function(_, k) log[#log + 1] = "used " .. k end})
  t.a = 2
  t.b = 2
  t[1] = 2
  check("split", table.concat(log, ","), "used a,new b,new 1")
end

do  -- the globals table
  local f = recorder()
  existing_global = 1
  setmetatable(_G, {__usedindex = f})
  existing_global = 2
  brand_new_global = 3
  setmetatable(_G, nil)
  check("globals: handler called once", #calls, 1)
  check("globals: handler gets _G", calls[1][1], _G)
  check("globals: handler gets the name", calls[1][2], "existing_global")
  check("globals: handler gets the value", calls[1][3], 2)
  check("globals: old value kept", existing_global, 1)
  check("globals: new global defined", brand_new_global, 3)
end

do  -- raw stores of the libraries never consult it
  local t = setmetatable({1, 2, 3}, {__usedindex = function() error("consulted") end})
  table.insert(t, 1, 0)
  table.remove(t, 1)
  table.sort(t, function(a, b) return a > b end)
  check("table library stores raw", table.concat(t, ","), "3,2,1")
end

do  -- the cache bit: adding the handler later takes effect at once
  local mt = {}
  local t = setmetatable({x = 1}, mt)
  t.x = 2
  check("no handler: stored", rawget(t, "x"), 2)
  local f = recorder()
  mt.__usedindex = f
  t.x = 3
  check("handler added later: called", #calls, 1)
  mt.__usedindex = nil
  t.x = 4
  check("handler removed: stored", rawget(t, "x"), 4)
end

-- Chains of handler tables: t and up to 99 hand-overs are allowed.
local function chain(n)
  local tabs = {}
  for i = 1, n do tabs[i] = {x = 0} end
  for i = 1, n - 1 do setmetatable(tabs[i], {__usedindex = tabs[i + 1]}) end
  return tabs
end
do
  local tabs = chain(100)
  tabs[1].x = 7
  check("chain of 100 values", rawget(tabs[100], "x"), 7)
  tabs = chain(101)
  local ok, err = pcall(function() tabs[1].x = 7 end)
  check("chain of 101 values fails", ok, false)
  check("chain error", tostring(err):match("loop in settable$") ~= nil, true)
  local t = setmetatable({x = 1}, {})
  getmetatable(t).__usedindex = t
  ok, err = pcall(function() t.x = 2 end)
  check("cycle error", tostring(err):match("loop in settable$") ~= nil, true)
end

do  -- errors: a handler that cannot be indexed, a handler that raises
  local t = setmetatable({x = 1}, {__usedindex = 5})
  local ok, err = pcall(function() t.x = 2 end)
  check("number handler fails", ok, false)
  check("number handler error", tostring(err):match("attempt to index a number value$") ~= nil, true)
  t = setmetatable({x = 1}, {__usedindex = function() error({code = 42}) end})
  ok, err = pcall(function() t.x = 2 end)
  check("handler error propagates", type(err) == "table" and err.code, 42)
end

do  -- userdata take only __newindex
  local u = newproxy(true)
  local log = {}
  getmetatable(u).__newindex = function() log[#log + 1] = "new" end
  getmetatable(u).__usedindex = function() log[#log + 1] = "used" end
  u.x = 1
  u.x = 2
  check("userdata: only __newindex", table.concat(log, ","), "new,new")
end

finish()
