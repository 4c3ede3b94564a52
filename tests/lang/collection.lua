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

-- The interpreter's own count never drifts over repeated collections.
for i = 1, 3 do collectgarbage("collect") end
local first = collectgarbage("count")
for i = 1, 20 do collectgarbage("collect") end
check("count after repeated collections", collectgarbage("count"), first)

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
