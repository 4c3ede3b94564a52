-- The cost of loading precompiled chunks, which runs the checker over every
-- function: for large generated sources, the size of the dump, the time to
-- compile the source and the time to load the dump (best of RUNS, CPU time).
--   bmlua bench/lang/checker.lua [RUNS]
local runs = tonumber(arg and arg[1]) or 5

local function best(fn)
  local t = math.huge
  for _ = 1, runs do
    local c = os.clock()
    fn()
    t = math.min(t, os.clock() - c)
  end
  return t * 1000
end

local sources = {}

-- a table constructor of numbers, strings and small tables (data files)
do
  local items = {}
  for i = 1, 120000 do
    local k = i % 3
    items[i] = k == 0 and tostring(i) or k == 1 and string.format("%q", "s" .. i) or "{" .. i .. ", x = " .. i .. "}"
  end
  sources[#sources + 1] = {"constructor", "return {" .. table.concat(items, ", ") .. "}"}
end

-- many functions with loops, closures over loop locals, calls and varargs
do
  local template = [[
fs[#fs + 1] = function(n, ...)
  local acc, fns, nargs = {}, {}, select("#", ...)
  for i = 1, n do
    local x = i * %d
    fns[#fns + 1] = function() return x + nargs end
    if i %% 3 == 0 then continue end
    for j = i, n do local y = j fns[#fns + 1] = function() x = x + y return x end if j > i + 1 then break 2 end end
  end
  for k, v in ipairs(fns) do local w = v() acc[#acc + 1] = function() return w + k end end
  local o = {v = #acc, ...} function o:get(...) return self.v + select("#", ...) end
  return o:get(...)
end
]]
  local parts = {"local fs = {}"}
  for i = 1, 1800 do parts[#parts + 1] = template:format(i) end
  sources[#sources + 1] = {"functions", table.concat(parts, "\n")}
end

-- one function of 60000 statements with branches (one big flow graph)
do
  local parts = {"local a, b, c, t, f = 1, 2, 3, {}"}
  for i = 1, 60000 do
    parts[#parts + 1] = (i % 4 == 0) and ("if a < " .. i .. " then b = b + a else c = c - 1 end")
        or (i % 4 == 1) and ("t[" .. i .. "] = {a, b, c}") or (i % 4 == 2) and ("a = (b * c) % 7 + " .. i)
        or "f = function() return a + b end b = f() % 1000"
  end
  parts[#parts + 1] = "return a + b + c"
  sources[#sources + 1] = {"one function", table.concat(parts, "\n")}
end

print("| chunk | source bytes | dump bytes | compile ms | load dump ms |")
print("|---|---|---|---|---|")
for _, s in ipairs(sources) do
  local name, src = s[1], s[2]
  local fn = assert(loadstring(src, "=" .. name))
  local dump = string.dump(fn)
  assert(loadstring(dump), "the dump of " .. name .. " does not load")
  local compile = best(function() assert(loadstring(src, "=" .. name)) end)
  local load = best(function() assert(loadstring(dump, "=" .. name)) end)
  print(string.format("| %s | %d | %d | %.1f | %.1f |", name, #src, #dump, compile, load))
end
