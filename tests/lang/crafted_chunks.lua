-- Precompiled chunks edited by hand to break what the compiler guarantees.
-- Each must be refused by the loader's checker ("bad code") or stopped by
-- an ordinary error; none may confuse the machine about a value's type.
dofile("harness.lua")

local OP = {MOVE = 0, LOADK = 1, LOADNIL = 3, GETUPVAL = 4, CALL = 28, RETURN = 30,
            FORLOOP = 31, FORPREP = 32, TFORLOOP = 33, SETLIST = 34, CLOSURE = 36, JMP = 22}

-- A chunk's main function: its bytes and where its code words lie.
local function parse(fn)
  local s = string.dump(fn)
  local intsize, sizet = s:byte(8), s:byte(9)
  local function uint(pos, n)
    local v = 0
    for k = n, 1, -1 do v = v * 256 + s:byte(pos + k - 1) end
    return v
  end
  local pos = 13
  pos = pos + sizet + uint(pos, sizet)  -- source name
  pos = pos + 2 * intsize + 4           -- line range, nups, params, vararg, stack
  return {bytes = s, ncode = uint(pos, intsize), first = pos + intsize}
end

local function word(c, k)  -- instruction k (1-based), as a number
  local p = c.first + 4 * (k - 1)
  local b1, b2, b3, b4 = c.bytes:byte(p, p + 3)
  return b1 + b2 * 256 + b3 * 65536 + b4 * 16777216
end

local function setword(c, k, w)
  local p = c.first + 4 * (k - 1)
  local b = {}
  for j = 1, 4 do b[j] = string.char(w % 256); w = math.floor(w / 256) end
  c.bytes = c.bytes:sub(1, p - 1) .. table.concat(b) .. c.bytes:sub(p + 4)
end

local function fields(w)
  return {op = w % 64, a = math.floor(w / 64) % 256, c = math.floor(w / 16384) % 512,
          b = math.floor(w / 8388608), bx = math.floor(w / 16384)}
end

local function abc(op, a, b, c) return op + a * 64 + c * 16384 + b * 8388608 end
local function asbx(op, a, sbx) return op + a * 64 + (sbx + 131071) * 16384 end

local function find(c, op, nth)
  for k = 1, c.ncode do
    if fields(word(c, k)).op == op then
      nth = (nth or 1) - 1
      if nth == 0 then return k end
    end
  end
  error("no such instruction")
end

local function compile(src) return assert(loadstring(src, "=crafted")) end

local cases = {
  -- Control enters the loop body without FORPREP: FORLOOP would read nil registers.
  {"jump into a numeric for", [[
    local a = 0
    local r
    for i = 1, 1 do r = "s" end
    return r]], function(c)
      local nil_at, body = find(c, OP.LOADNIL), find(c, OP.FORPREP) + 1
      setword(c, nil_at, asbx(OP.JMP, 0, body - nil_at - 1))
    end},
  -- FORPREP replaced by a jump to FORLOOP: the control registers are tables.
  {"for without its preparation", [[
    local t, u, v = {}, {}, {}
    local r
    for i = 1, 1 do r = i end
    return r]], function(c)
      local p = find(c, OP.FORPREP)
      local f = fields(word(c, p))
      setword(c, p, asbx(OP.JMP, 0, f.bx - 131071))
      local q = find(c, OP.FORLOOP)
      setword(c, q, asbx(OP.FORLOOP, 0, fields(word(c, q)).bx - 131071))
    end},
  -- FORLOOP tied to the FORPREP of other registers.
  {"loop registers that differ", [[
    local t, u, v = {}, {}, {}
    for i = 1, 1 do end]], function(c)
      local q = find(c, OP.FORLOOP)
      setword(c, q, asbx(OP.FORLOOP, 0, fields(word(c, q)).bx - 131071))
    end},
  -- The body stores a string into the loop's step register.
  {"body writes a control register", [[
    local r
    for i = 1, 2 do r = "s" end
    return r]], function(c)
      local k = find(c, OP.FORPREP) + 1
      local f = fields(word(c, k))
      setword(c, k, f.op + (f.a + 3) * 64 + f.bx * 16384)
    end},
  -- A closure made in the body captures the loop's limit register.
  {"body captures a control register", [[
    local r
    for i = 1, 2 do local f = function() return r end end]], function(c)
      local k = find(c, OP.CLOSURE) + 1
      local f = fields(word(c, k))
      setword(c, k, abc(OP.MOVE, f.a, f.b + 2, 0))
    end},
  -- A closure made before the loop holds an open upvalue on the loop's index.
  {"open upvalue on a loop register", [[
    local r, x
    local f = function() x = "s" end
    for i = 1, 2 do f() end]], function(c)
      local k = find(c, OP.CLOSURE) + 1
      local f = fields(word(c, k))
      setword(c, k, abc(OP.MOVE, f.a, 3, 0))
    end},
  -- An open call's values consumed by a call whose function lies above them.
  {"open call used above its values", [[
    local function g() end
    local x = {1, 2, 3, 4}
    local n = select(g())
    return n]], function(c)
      local k = find(c, OP.CALL, 2)
      local f = fields(word(c, k))
      setword(c, k, abc(OP.CALL, f.a + 1, 0, f.c))
    end},
  {"open call returned from above its values", [[
    local function g() end
    local x = {1, 2, 3, 4}
    return g()]], function(c)
      local k = find(c, OP.RETURN)
      local f = fields(word(c, k))
      setword(c, k, abc(OP.RETURN, f.a + 1, 0, 0))
    end},
  -- A jump onto the words a closure reads as its upvalue list (which a
  -- loop's rules would not see as instructions).
  {"jump into a closure's upvalue list", [[
    local r, x
    if r then r = 1 end
    local f = function() return x end
    for i = 1, 2 do end]], function(c)
      local j, k = find(c, OP.JMP), find(c, OP.CLOSURE) + 1
      setword(c, j, asbx(OP.JMP, 0, k - j - 1))
    end},
  -- SETLIST's block count word out of the range the index arithmetic takes.
  {"setlist block count 0", "return {" .. string.rep("1,", 25600) .. "}", function(c)
      setword(c, find(c, OP.SETLIST, 512) + 1, 0)
    end},
  {"setlist block count huge", "return {" .. string.rep("1,", 25600) .. "}", function(c)
      setword(c, find(c, OP.SETLIST, 512) + 1, 4294967295)
    end},
}

for _, case in ipairs(cases) do
  local name, src, mutate = case[1], case[2], case[3]
  local fn = compile(src)
  local c = parse(fn)
  check(name .. ": unedited chunk loads", loadstring(c.bytes) ~= nil, true)
  mutate(c)
  local loaded, err = loadstring(c.bytes, "=crafted")
  check(name .. ": refused", loaded, nil)
  check(name .. ": reason", err, "crafted: bad code in precompiled chunk")
end

-- Loops the compiler makes keep loading, captured locals around them included.
local kept = {
  [[local fs = {} for i = 1, 3 do fs[i] = function() return i end end return fs[2]()]],
  [[if true then local a = 1; f = function() return a end end for i = 1, 2 do end return f()]],
  [[local s = 0 for i = 1, 3 do for j = i, 3 do if j == 2 then break end s = s + j end end return s]],
  [[local t = {} for k, v in pairs({1, 2}) do local w = v t[k] = function() return w end end
    for i = 1, 2 do t[i] = t[i]() end return t[1] + t[2] ]],
  [[local function f(...) return ... end return select("#", f(f(1, 2, 3)))]],
  [[local t = {(function() return 1, 2, 3 end)()} return #t]],
}
for i, src in ipairs(kept) do
  local fn = compile(src)
  local again = loadstring(string.dump(fn))
  check("compiled loop " .. i .. " loads again", again ~= nil, true)
  if again then check("compiled loop " .. i .. " result", again(), fn()) end
end

-- A jump into a generic for skips its preparation too: TFORLOOP then calls
-- whatever the registers hold, which fails as an ordinary call error.
do
  local c = parse(compile([[
    local a = 0
    local r
    for k in next, {} do r = k end
    return r]]))
  local nil_at = find(c, OP.LOADNIL)
  setword(c, nil_at, asbx(OP.JMP, 0, find(c, OP.TFORLOOP) - nil_at - 1))
  local fn = loadstring(c.bytes, "=crafted")
  check("generic for without preparation loads", fn ~= nil, true)
  local ok, err = pcall(fn)
  check("generic for without preparation fails", ok, false)
  check("generic for error", tostring(err):match("attempt to call a nil value") ~= nil, true)
end

finish()
