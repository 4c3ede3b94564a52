-- Writes the fuzzers' seeds: every language test's source (with the harness
-- replaced by stubs, since the fuzz sandbox has no dofile) for the compiler,
-- and string.dump of each compiled test for the loader, plus a few snippets
-- that reach the instructions the tests may not.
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

for i = 3, #arg do
  local f = assert(io.open(arg[i], "rb"))
  local source = f:read("*a")
  f:close()
  source = source:gsub('dofile%("harness%.lua"%)', stub)
  seed(arg[i]:match("([^/]+)%.lua$"), source)
end
for name, source in pairs(snippets) do seed("snippet_" .. name, source) end
