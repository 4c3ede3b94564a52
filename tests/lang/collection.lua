-- The full collection (collectgarbage("collect"), as the runtime runs after
-- every frame step) from every phase of the collector: what it frees, the
-- order of its finalisers and what it clears from weak tables are those of
-- stock 5.1.5. Also the text of whole numbers, written without sprintf.
dofile("harness.lua")

local order = {}
local function proxy(name)
  local p = newproxy(true)
  getmetatable(p).__gc = function() order[#order + 1] = name end
  return p
end

-- A heap with finalised objects, weak tables and plain garbage; `prepare`
-- leaves the collector in some phase; then one full collection.
local function scenario(prepare)
  collectgarbage("collect")
  order = {}
  local keep = { proxy("kept") }
  local weak_values = setmetatable({}, { __mode = "v" })
  local weak_keys = setmetatable({}, { __mode = "k" })
  for i = 1, 5 do
    local t = { i }
    weak_values[i] = t
    weak_keys[t] = i
    if i % 2 == 0 then keep[#keep + 1] = t end
    proxy("dropped" .. i)
  end
  for i = 1, 2000 do local g = { i, tostring(i) } end
  prepare()
  collectgarbage("collect")
  local values, keys = 0, 0
  for _ in pairs(weak_values) do values = values + 1 end
  for _ in pairs(weak_keys) do keys = keys + 1 end
  local before = collectgarbage("count")
  collectgarbage("collect")
  local settled = collectgarbage("count") <= before
  keep = nil
  return table.concat(order, " ") .. " | " .. values .. " " .. keys .. " | " .. tostring(settled)
end

local expected = "dropped5 dropped4 dropped3 dropped2 dropped1 | 2 2 | true"
cases("full collection", {
  { "from a pause", function() end, expected },
  { "after a finished cycle", function() collectgarbage("collect") end, expected },
  { "in the middle of marking", function() collectgarbage("step", 1) end, expected },
  { "after several steps", function() for i = 1, 5 do collectgarbage("step", 1) end end, expected },
  { "with the collector stopped", function() collectgarbage("stop") end, expected },
}, function(row) local r = scenario(row[2]) collectgarbage("restart") return r end)

-- Play that scatters the collector's list in memory (objects replaced at
-- random among garbage, as a game does) makes a full collection relink the
-- list in address order; after that the finalisers still run newest first,
-- weak tables lose exactly their dead entries and the live objects keep
-- their contents. Returns what differed, or "ok".
local function after_scattering(rounds, size)
  collectgarbage("collect")
  local seed = 7
  local function random(k)
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed % k + 1
  end
  local function object(v)
    if v % 3 == 0 then return function() return v end end
    if v % 3 == 1 then return { v, "v" .. v } end
    return { v = v }
  end
  local function value(o)
    if type(o) == "function" then return o() end
    return o[1] or o.v
  end
  local live, want = {}, {}
  local weak_keys = setmetatable({}, { __mode = "k" })
  local weak_values = setmetatable({}, { __mode = "v" })
  for i = 1, size do
    want[i] = i
    live[i] = object(i)
  end
  local made, kept, wrong = 0, {}, {}
  for round = 1, rounds do
    order = {}
    for k = 1, size / 2 do
      local i, v = random(size), random(1000000)
      live[i], want[i] = object(v), v
      local garbage = { object(v + 1), tostring(v) }
      weak_keys[garbage] = true
      weak_values[k] = garbage
    end
    for i = 1, size do weak_keys[live[i]] = i end
    -- The proxies of the round before die now, with every other new one.
    local dead, new_kept = {}, {}
    for _, p in ipairs(kept) do dead[#dead + 1] = p end
    for k = 1, 20 do
      made = made + 1
      local name = "p" .. made
      if k % 2 == 0 then new_kept[#new_kept + 1] = { proxy(name), made, name }
      else proxy(name) dead[#dead + 1] = { nil, made, name } end
    end
    kept = new_kept
    table.sort(dead, function(a, b) return a[2] > b[2] end)
    local names = {}
    for i, d in ipairs(dead) do names[i] = d[3] end
    dead = nil
    collectgarbage("collect")
    if table.concat(order, " ") ~= table.concat(names, " ") then
      wrong[#wrong + 1] = "finalisers of round " .. round .. ": " .. table.concat(order, " ")
    end
    local keys, values = 0, 0
    for k, i in pairs(weak_keys) do
      keys = keys + 1
      if live[i] ~= k then wrong[#wrong + 1] = "weak key " .. tostring(i) end
    end
    for _ in pairs(weak_values) do values = values + 1 end
    if keys ~= size or values ~= 0 then
      wrong[#wrong + 1] = "weak entries of round " .. round .. ": " .. keys .. " " .. values
    end
  end
  for i = 1, size do
    if value(live[i]) ~= want[i] then wrong[#wrong + 1] = "live " .. i end
  end
  local before = collectgarbage("count")
  collectgarbage("collect")
  if collectgarbage("count") > before then wrong[#wrong + 1] = "count grew" end
  return #wrong == 0 and "ok" or table.concat(wrong, "; ")
end

cases("full collection after play scattered the heap", {
  { "one round", 1, 20000, "ok" },
  { "a few rounds", 4, 20000, "ok" },
  { "many small rounds", 30, 2000, "ok" },
}, function(row) return after_scattering(row[2], row[3]) end)

-- Heaps whose mark takes other paths: more gray objects at once than the
-- mark keeps in order (a wide table), a chain far deeper than that, weak
-- tables, coroutines and C closures reached only among many others, and a
-- table that turns weak. Each returns what differed, or "ok".
local function wide(n)
  local wrong = {}
  local holder, weak = {}, {}
  for i = 1, n do
    local w = setmetatable({ { i }, {} }, { __mode = "v" })
    w[2] = nil
    w.keep = holder  -- a strong value in a weak-valued table is kept
    holder[i] = { i, "s" .. i, w, function() return i end }
    weak[i] = w
  end
  holder[n + 1] = string.gmatch("a b c", "%a")
  collectgarbage("collect")
  for i = 1, n do
    local t = holder[i]
    if t[1] ~= i or t[2] ~= "s" .. i or t[4]() ~= i then wrong[#wrong + 1] = "entry " .. i end
    if t[3][1] ~= nil or t[3].keep ~= holder then wrong[#wrong + 1] = "weak " .. i end
  end
  if holder[n + 1]() ~= "a" or holder[n + 1]() ~= "b" then wrong[#wrong + 1] = "C closure" end
  return #wrong == 0 and "ok" or table.concat(wrong, "; ", 1, math.min(#wrong, 5))
end

local function chain(n)
  local head = nil
  for i = 1, n do head = { next = head, i = i, s = "c" .. i } end
  collectgarbage("collect")
  local i, t = n, head
  while t do
    if t.i ~= i or t.s ~= "c" .. i then return "link " .. i end
    t, i = t.next, i - 1
  end
  if i ~= 0 then return "chain ends at " .. i end
  head = nil
  return "ok"
end

local function threads(n)
  local cos, wrong = {}, {}
  for i = 1, n do
    cos[i] = coroutine.create(function(a)
      local mine = { a, "t" .. a }
      coroutine.yield()
      return mine[1], mine[2]
    end)
    coroutine.resume(cos[i], i)
  end
  local dead = setmetatable({}, { __mode = "k" })
  dead[coroutine.create(function() end)] = true
  collectgarbage("collect")
  for i = 1, n do
    local ok, a, b = coroutine.resume(cos[i])
    if not ok or a ~= i or b ~= "t" .. i then wrong[#wrong + 1] = "coroutine " .. i end
  end
  if next(dead) ~= nil then wrong[#wrong + 1] = "unreferenced coroutine kept" end
  return #wrong == 0 and "ok" or table.concat(wrong, "; ", 1, math.min(#wrong, 5))
end

local function turns_weak(n)
  local mt = {}
  local t = setmetatable({}, mt)
  for i = 1, n do t[i] = {} end
  collectgarbage("collect")
  if #t ~= n then return "strong table lost entries" end
  mt.__mode = "v"
  collectgarbage("collect")
  if next(t) ~= nil then return "weak table kept dead values" end
  mt.__mode = nil
  t[1] = {}
  collectgarbage("collect")
  return t[1] ~= nil and "ok" or "strong again lost its entry"
end

-- Incremental steps with writes in between (barriers), then a full one.
local function steps_then_full(n)
  collectgarbage("collect")
  local keep, wrong = {}, {}
  for i = 1, n do keep[i] = { i } end
  for round = 1, 50 do
    collectgarbage("step", 1)
    for k = 1, 20 do
      local i = (round * 20 + k) % n + 1
      keep[i] = { i, "r" .. round }  -- a new object into a table maybe black
    end
  end
  collectgarbage("collect")
  for i = 1, n do
    if keep[i][1] ~= i then wrong[#wrong + 1] = "entry " .. i end
  end
  return #wrong == 0 and "ok" or table.concat(wrong, "; ", 1, math.min(#wrong, 5))
end

-- Held during these cases: a heap as large as a game's, for which the mark
-- takes its gray objects in order (it does not for a heap in the caches).
local ballast = {}
for i = 1, 3000 do ballast[i] = string.rep("b", 1024) .. i end
cases("full mark of many gray objects", {
  { "wide table", function() return wide(5000) end, "ok" },
  { "deep chain", function() return chain(20000) end, "ok" },
  { "coroutines", function() return threads(200) end, "ok" },
  { "a table that turns weak", function() return turns_weak(2000) end, "ok" },
  { "steps then full", function() return steps_then_full(3000) end, "ok" },
}, function(row)
  -- Twice: what the second run leaves must be what the first one left.
  local counts = { 0, 0 }
  for run = 1, 2 do
    local r = row[2]()
    if r ~= "ok" then return r end
    collectgarbage("collect")
    counts[run] = collectgarbage("count")
  end
  return counts[2] <= counts[1] and "ok" or "count grew"
end)
check("ballast kept", ballast[3000], string.rep("b", 1024) .. 3000)
ballast = nil

-- The interpreter's own count never drifts over repeated collections.
for i = 1, 3 do collectgarbage("collect") end
local first = collectgarbage("count")
for i = 1, 20 do collectgarbage("collect") end
check("count after repeated collections", collectgarbage("count"), first)

-- Strings stay interned, one object for each text, through full
-- collections from every phase, incremental steps with writes in between,
-- and the string table's growth and shrinking; only the dead ones go.
-- colliding(i): 64-character texts that differ only in characters the
-- hash skips, so they share a hash and a run of the table's slots.
local function colliding(i)
  local c = {}
  for k = 1, 64 do c[k] = "a" end
  for _, k in ipairs({ 2, 3, 5, 6 }) do
    c[k] = string.char(97 + i % 26)
    i = math.floor(i / 26)
  end
  return table.concat(c)
end

local function interned(prepare)
  collectgarbage("collect")
  local keep, byname = {}, {}
  for i = 1, 3000 do
    local s, name = colliding(i), "name" .. i
    if i % 3 ~= 0 then keep[#keep + 1] = s; byname[name] = i end
  end
  prepare()
  collectgarbage("collect")
  local set = {}
  for _, s in ipairs(keep) do set[s] = true end
  for i = 1, 3000 do
    local live = i % 3 ~= 0
    if (set[colliding(i)] == true) ~= live then return "colliding " .. i end
    if (byname["name" .. i] == i) ~= live then return "name " .. i end
  end
  return "ok"
end

cases("interned strings", {
  { "from a pause", function() return interned(function() end) end, "ok" },
  { "after a finished cycle", function() return interned(function() collectgarbage("collect") end) end, "ok" },
  { "in the middle of marking", function() return interned(function() collectgarbage("step", 1) end) end, "ok" },
  { "with the collector stopped",
    function() local r = interned(function() collectgarbage("stop") end) collectgarbage("restart") return r end,
    "ok" },
  { "a grown table shrunk again", function()
      collectgarbage("collect")
      local base = collectgarbage("count")
      local many = {}
      for i = 1, 60000 do many[i] = "many " .. i end
      many = nil
      for i = 1, 10 do collectgarbage("collect") end  -- each halves the table
      if collectgarbage("count") > base + 64 then return "kept " .. collectgarbage("count") - base end
      return interned(function() end)
    end, "ok" },
  { "larger than the chunks of the marks", function()
      local big = {}
      for round = 1, 4 do
        for i = 1, 3 do big[i] = string.rep(string.char(96 + i), 3 * 2 ^ 20) .. round end
        collectgarbage("collect")
      end
      for i = 1, 3 do
        if big[i] ~= string.rep(string.char(96 + i), 3 * 2 ^ 20) .. 4 then return "big " .. i end
      end
      return "ok"
    end, "ok" },
  { "made by a finaliser", function()
      made = nil
      local p = newproxy(true)
      getmetatable(p).__gc = function() made = { "made in " .. "a finaliser" } end
      p = nil
      collectgarbage("collect")
      collectgarbage("collect")
      return made and made[1] == "made in a finaliser" and "ok" or "lost"
    end, "ok" },
  { "written during marking", function()
      local function box() local v return function(x) v = x end, function() return v end end
      local set, get = box()
      local ballast = {}  -- enough that a mark takes many steps
      for i = 1, 20000 do ballast[i] = { i } end
      collectgarbage("collect")
      -- the new text lives in its own frame: once set, only the upvalue has it
      local function write(i) set("written " .. i) end
      for i = 1, 3000 do  -- cycles of steps, each write in some phase of one
        write(i)
        if i % 100 == 0 then assert(loadstring("local a_name_made_while_marking_" .. i .. " = 1")) end
        collectgarbage("step", 0)
        if get() ~= "written " .. i then return "lost " .. i end
      end
      return "ok"
    end, "ok" },
}, function(row) return row[2]() end)

cases("whole numbers as text", {
  { 0, "0" }, { 1, "1" }, { -1, "-1" }, { 10, "10" }, { 1e13, "10000000000000" },
  { 99999999999999, "99999999999999" }, { -99999999999999, "-99999999999999" },
  { 1e14, "1e+14" }, { -1e14, "-1e+14" }, { 123456789012345, "1.2345678901234e+14" },
  { 2^53, "9.007199254741e+15" }, { 2^31, "2147483648" }, { -2^31, "-2147483648" },
  { 0.5, "0.5" }, { -0.5, "-0.5" }, { 1e300, "1e+300" }, { 1/0, "inf" }, { -1/0, "-inf" },
}, function(row) return tostring(row[1]) end)
check("negative zero", tostring(-(0 * 1)), tostring(0 * -1))
check("as a key", ({ ["42"] = "yes" })[42 .. ""], "yes")

finish()
