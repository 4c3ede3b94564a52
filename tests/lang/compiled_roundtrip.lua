-- Whatever the compiler produces passes the loader's checker: string.dump of
-- each script named on the command line (the project's scripts and, when it
-- sits beside the checkout, the Lua 5.1 test suite) and of large generated
-- sources loads again, dumps to the same bytes, and computes what the source
-- computes. Scripts that do not compile (fixtures of compile errors) are
-- skipped.
dofile("harness.lua")

local function roundtrip(name, fn)
  local bytes = string.dump(fn)
  local again, err = loadstring(bytes, "=" .. name)
  check(name .. " loads again", err, nil)
  if again then check(name .. " dumps the same", string.dump(again) == bytes, true) end
  return again
end

local compiled, skipped = 0, 0
for i = 1, #arg do
  local f = assert(io.open(arg[i], "rb"))
  local src = f:read("*a"):gsub("^#[^\n]*", "")  -- as loadfile skips a first # line
  f:close()
  local fn = loadstring(src, "@" .. arg[i])
  if fn then
    compiled = compiled + 1
    roundtrip(arg[i], fn)
  else
    skipped = skipped + 1
  end
end
print(string.format("%d scripts compiled and loaded again, %d do not compile", compiled, skipped))

-- A constructor of 100 000 items of every kind, about 1 MB of source.
do
  local items = {}
  for i = 1, 100000 do
    local k = i % 5
    items[i] = k == 0 and tostring(i) or k == 1 and string.format("%q", "s" .. i)
        or k == 2 and "{" .. i .. ", x = " .. i .. "}" or k == 3 and "f(" .. i .. ")"
        or "function() return " .. i .. " end"
  end
  local src = "local function f(n) return n end return {" .. table.concat(items, ", ") .. "}"
  local fn = assert(loadstring(src, "=constructor"))
  local again = roundtrip("large constructor", fn)
  if again then
    local t, u = fn(), again()
    check("large constructor: length", #u, #t)
    check("large constructor: items", u[99997][1] + u[99998] + #u[99996] + u[99999]() + u[100000],
          t[99997][1] + t[99998] + #t[99996] + t[99999]() + t[100000])
  end
end

-- Many functions with captured locals around loops, break, continue, break N,
-- generic for, varargs, method and tail calls.
do
  local template = [[
fs[#fs + 1] = function(n, ...)
  local acc, fns, nargs = {}, {}, select("#", ...)
  for i = 1, n do
    local x = i * %d
    fns[#fns + 1] = function() return x + nargs end
    if i %% 3 == 0 then continue end
    for j = i, n do
      local y = j
      fns[#fns + 1] = function() x = x + y return x end
      if j > i + 1 then break 2 end
    end
  end
  for k, v in ipairs(fns) do
    local w = v()
    acc[#acc + 1] = function() return w + k end
    if k > 4 then break end
  end
  local s, i = 0, 0
  while i < #acc do i = i + 1 local a = acc[i] s = s + a() if s > 1e9 then break end end
  repeat local z = s fns[1] = function() return z end until fns[1]() == s
  local o = {v = s} function o:get(...) return self.v + select("#", ...) end
  return o:get(...)
end
]]
  local parts = {"local fs = {}"}
  for i = 1, 1500 do parts[#parts + 1] = template:format(i) end
  parts[#parts + 1] = "local s = 0 for i = 1, #fs do s = s + fs[i](i % 7 + 1, 1, 2) end return s"
  local fn = assert(loadstring(table.concat(parts, "\n"), "=functions"))
  local again = roundtrip("many functions", fn)
  if again then check("many functions: result", again(), fn()) end
end

finish()
