-- Precompiled chunks: the fixed header, a round trip through string.dump
-- with every bitwise operator, and the checker's rejections.
dofile("harness.lua")

local function u32(s, pos)
  local a, b, c, d = s:byte(pos, pos + 3)
  return a | (b << 8) | (c << 16) | (d << 24)
end

local function bytes32(w)
  return string.char(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24)
end

-- Where the main function's fields are: the header, the source name, two
-- line numbers, four bytes, then the code.
local function layout(chunk)
  local pos = 13
  pos = pos + 4 + u32(chunk, pos)  -- source
  pos = pos + 8                    -- linedefined, lastlinedefined
  local L = {maxstack = chunk:byte(pos + 3), vararg_at = pos + 2}
  pos = pos + 4
  L.ncode = u32(chunk, pos)
  L.code = pos + 4
  pos = L.code + 4 * L.ncode
  L.nk = u32(chunk, pos)
  return L
end

local function instruction(op, a, b, c)
  return op | (a << 6) | (c << 14) | (b << 23)
end

local function decode(w)
  return w & 63, (w >> 6) & 255, w >> 23, (w >> 14) & 511
end

local function replace(chunk, pos, text)
  return chunk:sub(1, pos - 1) .. text .. chunk:sub(pos + #text)
end

local function set_code(chunk, index, word)
  local L = layout(chunk)
  return replace(chunk, L.code + 4 * (index - 1), bytes32(word))
end

local function load_error(chunk, name)
  local f, err = loadstring(chunk, name)
  if f then return "loads" end
  return err
end

check("header", string.dump(function() end):sub(1, 12),
      "\27Lua\81\0\1\4\4\4\8\0")

-- Round trip: all six operators on registers and constants.
local function ops(a, b)
  return a & b, a | 3, a ^^ b, a << 2, 1 << b, b >> a, ~a, ~b & 0xFF
end
local reloaded = assert(loadstring(string.dump(ops)))
cases("round trip", {
  {"small", 5, 12, true}, {"negative", -3.9, 7, true}, {"large", 4294967301, 33, true},
  {"huge", 1e300, -1, true},
}, function(r)
  local want, got = {ops(r[2], r[3])}, {reloaded(r[2], r[3])}
  return list(got) == list(want) and #got == 8
end)
check("round trip value", list({reloaded(5, 12)}), "4,7,9,20,4096,0,4294967290,243")

-- A chunk put together by hand, as a 32-bit build writes it: every size
-- field is 4 little-endian bytes. The function is `return "hi"`.
local handmade = "\27Lua\81\0\1\4\4\4\8\0"
  .. bytes32(0)                          -- no source name
  .. bytes32(0) .. bytes32(0)            -- lines
  .. "\0\0\0\2"                          -- upvalues, parameters, vararg, stack
  .. bytes32(2) .. bytes32(instruction(1, 0, 0, 0))
  .. bytes32(instruction(30, 0, 2, 0))
  .. bytes32(1) .. "\4" .. bytes32(3) .. "hi\0"  -- one string constant
  .. bytes32(0)                          -- no nested functions
  .. bytes32(0) .. bytes32(0) .. bytes32(0)  -- no debug information
check("handmade chunk", assert(loadstring(handmade))(), "hi")
check("handmade cut", load_error(handmade:sub(1, -5)), "binary string: unexpected end in precompiled chunk")

-- Longer strings, nested functions and upvalues keep their 4-byte sizes.
local function nested()
  local s = string.rep("x", 300)
  return function(n) return #s + n, "\$n\" end
end
check("nested round trip", select(2, assert(loadstring(string.dump(nested)))()(1)), "1")
check("nested length", assert(loadstring(string.dump(nested)))()(1), 301)
local line = debug.getinfo(1, "l").currentline
local _, msg = pcall(assert(loadstring(string.dump(function()
  local x
  return x & 1
end))))
check("line info kept", msg:match("chunks%.lua:(%d+): attempt to perform arithmetic on local 'x' %(a nil value%)$"),
      tostring(line + 3))

-- ~x on a local is one BITNOT with C = 0 and adds no constant.
local notx = string.dump(function(x) return ~x end)
local L = layout(notx)
check("not code size", L.ncode, 3)
check("not constants", L.nk, 0)
check("not instruction", table.concat({decode(u32(notx, L.code))}, " "), "42 1 0 0")

-- Mutated chunks, each failing for one reason.
local base = string.dump(function(a) local b = a & 1 return ~b end)
L = layout(base)
local op1, a1, b1, c1 = decode(u32(base, L.code))
check("first is BITAND", op1, 37)
check("constant operand", c1, 256)
cases("rejected", {
  {"opcode 44", set_code(base, 1, instruction(44, 0, 0, 0)), "binary string: bad code in precompiled chunk"},
  {"opcode 63", set_code(base, 1, instruction(63, 0, 0, 0)), "binary string: bad code in precompiled chunk"},
  {"BITNOT with C", set_code(base, 2, instruction(42, 2, 1, 1)), "binary string: bad code in precompiled chunk"},
  {"BITNOT B is a constant", set_code(base, 2, instruction(42, 2, 256, 0)), "binary string: bad code in precompiled chunk"},
  {"BITNOT B past the stack", set_code(base, 2, instruction(42, 2, L.maxstack, 0)), "binary string: bad code in precompiled chunk"},
  {"BITAND constant past the table", set_code(base, 1, instruction(37, 1, 0, 256 + L.nk)), "binary string: bad code in precompiled chunk"},
  {"BITAND register past the stack", set_code(base, 1, instruction(37, 1, L.maxstack, 0)), "binary string: bad code in precompiled chunk"},
  {"A past the stack", set_code(base, 1, instruction(38, L.maxstack, 0, 0)), "binary string: bad code in precompiled chunk"},
  {"VARARG outside a vararg function", set_code(base, 1, instruction(43, 1, 2, 0)), "binary string: bad code in precompiled chunk"},
  {"version", replace(base, 5, "\80"), "binary string: bad header in precompiled chunk"},
  {"size_t of 8", replace(base, 9, "\8"), "binary string: bad header in precompiled chunk"},
  {"number size", replace(base, 11, "\4"), "binary string: bad header in precompiled chunk"},
  {"header only", base:sub(1, 12), "binary string: unexpected end in precompiled chunk"},
  {"short header", base:sub(1, 8), "binary string: unexpected end in precompiled chunk"},
  {"cut in the code", base:sub(1, L.code + 5), "binary string: unexpected end in precompiled chunk"},
  {"cut at the end", base:sub(1, -2), "binary string: unexpected end in precompiled chunk"},
  {"all bitwise codes pass", set_code(base, 1, instruction(41, 1, 0, 256)), "loads"},
}, function(r) return load_error(r[2]) end)

local vararg = string.dump(function(...) return ... end)
check("VARARG is 43", (decode(u32(vararg, layout(vararg).code))), 43)
check("vararg loads", select("#", assert(loadstring(vararg))(1, 2, 3)), 3)
check("vararg needs its flag", load_error(replace(vararg, layout(vararg).vararg_at, "\0")),
      "binary string: bad code in precompiled chunk")

local bad = set_code(base, 1, instruction(44, 0, 0, 0))
cases("chunk name", {
  {"=name", "name: bad code in precompiled chunk"},
  {"@file.luac", "file.luac: bad code in precompiled chunk"},
  {"plain", "plain: bad code in precompiled chunk"},
}, function(r) return load_error(bad, r[1]) end)

-- Every loader accepts chunks and reports rejections the same way.
local path = os.tmpname()
local out = assert(io.open(path, "wb"))
out:write(string.dump(function() return 5 & 3 end))
out:close()
check("loadfile", assert(loadfile(path))(), 1)
check("dofile", dofile(path), 1)
local given = false
local f, err = load(function() if given then return nil end given = true return bad end, "=reader")
check("load", err, "reader: bad code in precompiled chunk")
os.remove(path)

finish()
