-- Precompiled chunks edited by hand to break what the compiler guarantees.
-- Each must be refused by the loader's checker ("bad code") or stopped by
-- an ordinary error; none may confuse the machine about a value's type.
dofile("harness.lua")

local OP = {MOVE = 0, LOADK = 1, LOADBOOL = 2, LOADNIL = 3, GETUPVAL = 4, GETGLOBAL = 5,
            NEWTABLE = 10, JMP = 22, CALL = 28, TAILCALL = 29, RETURN = 30, FORLOOP = 31,
            FORPREP = 32, TFORLOOP = 33, SETLIST = 34, CLOSURE = 36}

-- A chunk's main function: its bytes and where its parts lie.
local function parse(fn)
  local s = string.dump(fn)
  local intsize, sizet = s:byte(8), s:byte(9)
  local function uint(pos, n)
    local v = 0
    for k = n, 1, -1 do v = v * 256 + s:byte(pos + k - 1) end
    return v
  end
  local function str(pos) return pos + sizet + uint(pos, sizet) end
  local function vector(pos, each)  -- a count, then its items
    local n = uint(pos, intsize)
    pos = pos + intsize
    for _ = 1, n do pos = each(pos) end
    return pos
  end
  local function constant(pos)
    local t = s:byte(pos)
    return pos + 1 + (t == 1 and 1 or t == 3 and 8 or t == 4 and (sizet + uint(pos + 1, sizet)) or 0)
  end
  local func
  local function fixed(pos) return pos + intsize end
  local function locvar(pos) return str(pos) + 2 * intsize end
  function func(pos, parts)
    pos = str(pos) + 2 * intsize
    parts.nups = pos
    pos = pos + 4
    parts.ncode, parts.first = uint(pos, intsize), pos + intsize
    pos = parts.first + 4 * parts.ncode
    parts.constants = pos
    pos = vector(pos, constant)
    pos = vector(pos, function(p) return func(p, {}) end)
    pos = vector(pos, fixed)  -- line info
    pos = vector(pos, locvar)
    parts.upvalues = pos
    return vector(pos, str)
  end
  local c = {bytes = s, intsize = intsize, sizet = sizet, uint = uint}
  func(13, c)
  return c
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
local function abx(op, a, bx) return op + a * 64 + bx * 16384 end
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
  -- A LOADNIL whose B lies below its A writes register B: here the limit.
  {"body nils a control register from above", [[
    local r = 0
    for i = 1, 2 do local x r = r + 1 end
    return r]], function(c)
      local k = find(c, OP.LOADNIL)
      setword(c, k, abc(OP.LOADNIL, fields(word(c, k)).a, 2, 0))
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
  -- LOADBOOL skipping the final RETURN with a C other than 1.
  {"loadbool skip past the end", [[local a = true]], function(c)
      local k = find(c, 2)  -- LOADBOOL
      local f = fields(word(c, k))
      setword(c, k, abc(2, f.a, f.b, 2))
    end},
  -- A closure captures the register where a call's frame starts (or one in
  -- it): a closure called back from the callee (a comparator, a metamethod,
  -- a finalizer) would write into the callee's registers.
  {"call frame over an open upvalue", [[
    local x local f = function() return x end print(1)]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.MOVE, 0, fields(word(c, find(c, OP.CALL))).a, 0))
    end},
  {"call frame below an open upvalue", [[
    local x local f = function() return x end print(1)]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.MOVE, 0, fields(word(c, find(c, OP.CALL))).a + 1, 0))
    end},
  {"tail call frame over an open upvalue", [[
    local x local f = function() return x end return print(1)]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.MOVE, 0, fields(word(c, find(c, OP.TAILCALL))).a, 0))
    end},
  {"generic for's call over an open upvalue", [[
    local x local f = function() return x end for k in next, {} do end]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.MOVE, 0, fields(word(c, find(c, OP.TFORLOOP))).a + 3, 0))
    end},
  -- Values up to a top that no open call or VARARG just set.
  {"open results without their call", [[print(g())]], function(c)
      local k = find(c, OP.CALL)
      local f = fields(word(c, k))
      setword(c, k, abc(OP.CALL, f.a, f.b, 1))
    end},
  {"jump onto the use of open results", [[if x then end print(g())]], function(c)
      local j = find(c, OP.JMP)
      setword(c, j, asbx(OP.JMP, 0, find(c, OP.CALL, 2) - j - 1))
    end},
  {"open results at the entry", [[local a = 1]], function(c)
      setword(c, 1, abc(OP.RETURN, 0, 0, 0))
    end},
  -- A tail call of a native function leaves the top where its results end.
  {"tail call with fixed results", [[return g(1)]], function(c)
      local k = find(c, OP.TAILCALL)
      local f = fields(word(c, k))
      setword(c, k, abc(OP.TAILCALL, f.a, f.b, 2))
    end},
  {"code after a tail call", [[return g(1)]], function(c)
      local k = find(c, OP.TAILCALL)
      local f = fields(word(c, k))
      setword(c, k, abc(OP.TAILCALL, f.a, f.b, 1))
      setword(c, k + 1, abx(OP.GETGLOBAL, 0, 0))
    end},
  -- Operands out of the ranges the compiler emits and the VM trusts.
  {"loadbool with a boolean 2", [[local a = true]], function(c)
      local k = find(c, OP.LOADBOOL)
      setword(c, k, abc(OP.LOADBOOL, 0, 2, 0))
    end},
  {"closure capturing past the stack", [[
    local x local f = function() return x end]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.MOVE, 0, 200, 0))
    end},
  {"closure upvalue past the enclosing upvalues", [[
    local x local f = function() return x end]], function(c)
      setword(c, find(c, OP.CLOSURE) + 1, abc(OP.GETUPVAL, 0, 0, 0))
    end},
  {"constant past the constants", [[local a = 1]], function(c)
      setword(c, find(c, OP.LOADK), abx(OP.LOADK, 0, 5))
    end},
  {"upvalue past the upvalues", [[local a = x]], function(c)
      setword(c, find(c, OP.GETGLOBAL), abc(OP.GETUPVAL, 0, 0, 0))
    end},
  {"vararg outside a vararg function", [[return ...]], function(c)
      c.bytes = c.bytes:sub(1, c.nups + 1) .. "\0" .. c.bytes:sub(c.nups + 3)
    end},
  -- A jump onto the words a closure reads as its upvalue list, in a
  -- function without numeric loops.
  {"jump into a closure's upvalue list, no loops", [[
    local r, x
    if r then r = 1 end
    local f = function() return x end]], function(c)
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
  [[local s for k = 1, 2 do s = k .. "" .. k end return s]],
  [[local s, t = 0, {} for i = 1, 3 do s, t[i] = i, ... end return s]],
  -- break, continue and break N out of blocks whose locals are captured
  [[local fs = {} for i = 1, 4 do local x = i fs[#fs + 1] = function() return x end
    if i == 2 then continue end if i == 3 then break end end return fs[1]() + fs[3]()]],
  [[local fs, i = {}, 0 while i < 5 do i = i + 1 local x = i * 2
    fs[i] = function() return x end if i % 2 == 0 then continue end end return fs[4]() + fs[5]()]],
  [[local fs = {} for i = 1, 3 do local a = i for j = 1, 3 do local b = j
    fs[#fs + 1] = function() return a * 10 + b end if j == 2 then break 2 end end end
    return #fs, fs[2]()]],
  [[local fs = {} for k, v in ipairs({5, 6, 7}) do fs[k] = function() return k + v end
    if k == 2 then continue end end return fs[1]() + fs[2]() + fs[3]()]],
  [[local i, fs = 0, {} repeat i = i + 1 local x = i fs[i] = function() return x end
    if i == 2 then continue end until fs[x]() >= 3 return #fs]],
  [[local n = 0 do local x = 1 local f = function() x = x + 1 return x end n = f() + f() end return n]],
  -- constructors around calls, closures, varargs and nested tables
  [[local x = 4 local t = {select(2, 1, 2, 3), {1, {2, 3}}, function() return x end, x = 1}
    return t[1] + t[2][2][1] + t[3]() + t.x]],
  [[local function f(...) local t = {...} return #t, {..., n = select("#", ...)} end return f(1, 2, 3)]],
  [[local t = {(function() return 1, 2 end)(), (function() return 3, 4 end)()} return #t]],
  -- tail calls, method calls and open results in all their places
  [[local o = {v = 3} function o:m(...) return self.v + select("#", ...) end
    local function g(...) return o:m(...) end return g(1, 2)]],
  [[local function f(n, ...) if n == 0 then return ... end return f(n - 1, n, ...) end
    return select("#", f(5))]],
  [[local t = setmetatable({}, {__index = function(_, k) return k * 2 end, __call = function(_, a) return a end})
    local function g() return 1, 2, 3 end return t(t[select(3, g())]) + #{g()}]],
}
for i, src in ipairs(kept) do
  local fn = compile(src)
  local again = loadstring(string.dump(fn))
  check("compiled loop " .. i .. " loads again", again ~= nil, true)
  if again then check("compiled loop " .. i .. " result", again(), fn()) end
end

-- A string constant written as absent (size 0) would load as a null string.
do
  local c = parse(compile([[return "abc"]]))
  local at = c.constants + c.intsize  -- the first constant: its type, then its size
  check("string constant type", c.bytes:byte(at), 4)
  local size = c.uint(at + 1, c.sizet)
  local bytes = c.bytes:sub(1, at) .. ("\0"):rep(c.sizet) .. c.bytes:sub(at + 1 + c.sizet + size)
  local fn, err = loadstring(bytes, "=crafted")
  check("absent string constant refused", fn, nil)
  check("absent string constant reason", err, "crafted: bad string in precompiled chunk")
end

-- Names for only some of the upvalues: an error message about an upvalue
-- would look its name up past the end of the names.
do
  local c = parse(compile([[local b = x + 1]]))
  local get = find(c, 5)  -- GETGLOBAL
  setword(c, get, abc(OP.GETUPVAL, 0, 1, 0))
  local b = c.bytes
  local name = ("\0"):rep(c.sizet - 1)
  local one = string.char(1) .. ("\0"):rep(c.intsize - 1)
  b = b:sub(1, c.nups - 1) .. "\2" .. b:sub(c.nups + 1, c.upvalues - 1)
      .. one .. string.char(2) .. name .. "u\0" .. b:sub(c.upvalues + c.intsize)
  local fn, err = loadstring(b, "=crafted")
  check("one name for two upvalues refused", fn, nil)
  check("one name for two upvalues reason", err, "crafted: bad code in precompiled chunk")
end

-- A vararg function with many parameters called with none: its frame lies
-- above the copied parameters, beyond the stack stock 5.1 reserved.
do
  local params = {}
  for i = 1, 150 do params[i] = "a" .. i end
  local f = compile("local function f(" .. table.concat(params, ", ") .. ", ...) return a150, select('#', ...) end"
                    .. " return f()")
  local a, n = f()
  check("vararg with many parameters", a, nil)
  check("vararg with many parameters: no extras", n, 0)
end

-- A register above a call's results, which compiled code never reads, may
-- be read by a crafted chunk: it must not find the prototypes that the
-- parser or the loader anchored there while loadstring ran (a type the VM
-- does not know), after a successful load or a failed one.
do
  local sources = {
    {"compiled", [[local f = loadstring("return function() end") return type(f)]]},
    {"refused", [[local f = loadstring("return function() (") return type(f)]]},
    {"loaded", [[local f = loadstring(string.dump(function() return function() end end)) return type(f)]]},
  }
  for _, source in ipairs(sources) do
    for _, reg in ipairs({3, 4, 5}) do
      local c = parse(compile(source[2]))
      setword(c, find(c, OP.MOVE), abc(OP.MOVE, 2, reg, 0))
      c.bytes = c.bytes:sub(1, c.nups + 2) .. "\8" .. c.bytes:sub(c.nups + 4)  -- 8 registers
      local fn = loadstring(c.bytes, "=crafted")
      local name = "register " .. reg .. " after a " .. source[1] .. " chunk"
      check(name .. " loads", fn ~= nil, true)
      if fn then
        local ok, got = pcall(fn)
        check(name .. " holds no prototype", ok and got ~= "proto", true)
      end
    end
  end
end

-- SETLIST on a register that holds no table: the VM itself skips it.
do
  local c = parse(compile([[local t = {1, 2, 3} return t]]))
  setword(c, find(c, OP.NEWTABLE), abc(OP.LOADNIL, 0, 0, 0))
  local fn = loadstring(c.bytes, "=crafted")
  check("setlist into a nil loads", fn ~= nil, true)
  check("setlist into a nil stores nothing", select(2, pcall(fn)), nil)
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
