-- Writes the fuzzers' seeds: every language test's source (with the harness
-- replaced by stubs, since the fuzz sandbox has no dofile) for the compiler,
-- and string.dump of each compiled test and of its paragraphs for the
-- loader, plus a few snippets that reach the instructions the tests may not.
-- usage: bmlua make_seeds.lua COMPILE_DIR LOAD_DIR test.lua...
local compile_dir, load_dir = arg[1], arg[2]

local stub = "check = function() end finish = function() end cases = function() end"

local snippets = {
  for_num = "local s = 0 for i = 1, 10, 2 do s = s + i end for i = 3, 1, -1 do s = s - i end return s",
  for_gen = "local t = {} for k, v in pairs({a = 1, 2, 3}) do t[#t + 1] = k end for i, v in ipairs(t) do end return #t",
  varargs = "local function f(...) return select('#', ...), ... end return f(f(1, nil, 3))",
  setlist = "local t = {" .. string.rep("1, ", 60) .. "(function() return 1, 2, 3 end)()} return #t, {...}",
  closures = "local n = 0 local function c() n = n + 1 return function() return n end end return c()(), c()()",
  tailcall = "local function f(n) if n == 0 then return 'done' end return f(n - 1) end return f(50)",
  strings = "local s = 'a' .. 1 .. 'b' .. 2.5 return s:upper(), #s, s:rep(3, 'x'), string.format('%5.2f %q', 1/3, s)",
  methods = "local o = {v = 1} function o:get() return self.v end return o:get(), not o, -o.v, 7 % 3, 2 ^ 10",
  meta = "local t = setmetatable({}, {__index = function(t, k) return k end, __newindex = rawset}) t.x = 1 return t.y, t.x",
  coroutines = "local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return co(1), co(5)",
  errors = "local ok, e = pcall(error, {}) local ok2 = pcall(function() local x = nil; return x.y end) return ok, ok2",
  compare = "local a, b = 1, 2 if a < b and b <= 2 and a ~= b or a == b then return true end return a > b",
  bitwise = "local a, b = 0xF0, 0x3C return a & b, a | b, a ^^ b, a << 4, a >> 2, ~a",
  captures = "local fs = {} for i = 1, 4 do local x = i fs[i] = function() x = x + 1 return x end"
    .. " if i == 2 then continue end if i == 3 then break end end return fs[1](), table.sort({3, 1, 2}, function(a, b) return a < b end)",
  break_n = "local n = 0 for i = 1, 3 do local a = i for j = 1, 3 do local b = j"
    .. " local f = function() return a + b end n = n + f() if j == 2 then break 2 end end end return n",
  generic_captures = "local fs = {} for k, v in pairs({1, 2, 3}) do fs[k] = function() return k + v end end"
    .. " for _, f in ipairs(fs) do f() end return #fs",
  open_results = "local function g(...) return ... end local t = {g(1, 2, g(3, 4))} return select('#', g(unpack(t))), g(...)",
  tail_native = "local t = setmetatable({}, {__index = function(t, k) return k end}) local function f(x) return tostring(x) end"
    .. " return f(t.a), t[f(1)]",
  repeat_captures = "local i, fs = 0, {} repeat i = i + 1 local x = i fs[i] = function() return x end until fs[i]() > 3 return #fs",
}

local function write(path, bytes)
  local f = assert(io.open(path, "wb"))
  f:write(bytes)
  f:close()
end

local function seed(name, source)
  write(compile_dir .. "/" .. name .. ".lua", source)
  local fn = loadstring(source, "=" .. name)
  if fn then write(load_dir .. "/" .. name .. ".luac", string.dump(fn)) end
end

-- The loader's inputs are at most 2048 bytes, less than a whole test's
-- dump: each paragraph of a test that compiles on its own and dumps small
-- enough is a seed of real compiled code as well.
local function paragraphs(name, source)
  local k = 0
  for part in (source .. "\n\n"):gmatch("(.-)\n%s*\n") do
    local fn = loadstring(part, "=" .. name)
    if fn then
      local bytes = string.dump(fn)
      if #bytes <= 2048 and #part > 20 then
        k = k + 1
        write(load_dir .. "/" .. name .. "_" .. k .. ".luac", bytes)
      end
    end
  end
end

for i = 3, #arg do
  local f = assert(io.open(arg[i], "rb"))
  local source = f:read("*a")
  f:close()
  source = source:gsub('dofile%("harness%.lua"%)', stub)
  local name = arg[i]:match("([^/]+)%.lua$")
  seed(name, source)
  paragraphs(name, source)
end
for name, source in pairs(snippets) do seed("snippet_" .. name, source) end
