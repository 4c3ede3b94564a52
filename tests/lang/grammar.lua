-- Statements and expressions of the dialect: continue, break with a count,
-- optional then/do, do-function expressions, pseudo-variables, priorities.
dofile("harness.lua")

-- Each chunk records what its loop saw and returns list(seen).
cases("continue", {
  {"numeric for", [[local s = {}
    for i = 1, 4 do if i % 2 == 0 then continue end s[#s+1] = i end
    return list(s)]], "1,3"},
  {"while re-tests", [[local s, i = {}, 0
    while i < 5 do i = i + 1 if i == 3 then continue end s[#s+1] = i end
    return list(s)]], "1,2,4,5"},
  {"generic for", [[local s = {}
    for _, v in ipairs({1, 2, 3, 4}) do if v == 2 then continue end s[#s+1] = v end
    return list(s)]], "1,3,4"},
  {"repeat tests the condition", [[local n = 0
    repeat n = n + 1 if n < 10 then continue end until true
    return n]], 1},
  {"repeat loops on false", [[local s, n = {}, 0
    repeat n = n + 1 if n % 2 == 1 then continue end s[#s+1] = n until n >= 6
    return list(s)]], "2,4,6"},
  -- the condition sees the body's local, unassigned in a pass that continued
  {"repeat sees old local", [[local s, n = {}, 0
    repeat
      n = n + 1
      if n == 2 then continue end
      local x = n * 10
    until (function(v) s[#s+1] = v return n >= 3 end)(x)
    return list(s)]], "10,10,30"},
  {"inner loop only", [[local s = {}
    for i = 1, 2 do for j = 1, 3 do if j == 2 then continue end s[#s+1] = i..j end end
    return list(s)]], "11,13,21,23"},
  {"closures keep their iteration", [[local t = {}
    for i = 1, 3 do local j = i t[i] = function() return j end if i < 3 then continue end end
    local a, b, c, d = 7, 8, 9, 10
    return list({t[1](), t[2](), t[3]()})]], "1,2,3"},
  {"closures in while", [[local t, i = {}, 0
    while i < 3 do i = i + 1 local k = i * 2 t[i] = function() return k end
      do local z = 0 if i < 3 then continue end end end
    local a, b, c = 0, 0, 0
    return list({t[1](), t[2](), t[3]()})]], "2,4,6"},
  {"captured loop variable", [[local t = {}
    for i = 1, 3 do t[i] = function() return i end if i > 0 then continue end end
    local a, b, c = 0, 0, 0
    return list({t[1](), t[2](), t[3]()})]], "1,2,3"},
  {"semicolon after", [[for i = 1, 2 do continue; end return 1]], 1},
  {"statement after", [[for i = 1, 2 do continue x = 1 end]],
   "compile: src:1: 'end' expected near 'x'"},
  {"outside a loop", [[continue]], "compile: src:1: no loop to continue near '<eof>'"},
  {"loop of another function", [[for i = 1, 2 do local f = function() continue end end]],
   "compile: src:1: no loop to continue near 'end'"},
}, function(r) return run(r[2]) end)

cases("break", {
  {"plain", [[local n = 0 while true do n = n + 1 if n == 3 then break end end return n]], 3},
  {"two loops", [[local s = {}
    for i = 1, 3 do for j = 1, 3 do s[#s+1] = i..j if j == 2 then break 2 end end end
    return list(s)]], "11,12"},
  {"count 1", [[local s = {}
    for i = 1, 2 do for j = 1, 3 do s[#s+1] = i..j break 1 end end
    return list(s)]], "11,21"},
  {"truncated count", [[local s = {}
    for i = 1, 2 do for j = 1, 3 do s[#s+1] = i..j break 1.9 end end
    return list(s)]], "11,21"},
  {"three kinds", [[local n = 0
    while true do repeat for _ in pairs({1}) do n = n + 1 break 3 end until false end
    return n]], 1},
  -- a local captured in the inner loop is closed by break 2
  {"closes captured locals", [[local t = {}
    for i = 1, 3 do for j = 1, 3 do local k = i * 10 + j t[#t+1] = function() return k end
      if j == 2 then break 2 end end end
    local a, b, c, d, e = 0, 0, 0, 0, 0
    return list({t[1](), t[2]()})]], "11,12"},
  -- a local of the outer loop, captured in an earlier pass of the inner one
  -- after the break in the text, is closed too
  {"closes locals captured later in the text", [[local t = {}
    for i = 1, 3 do local a = i
      for j = 1, 3 do if j == 2 then break 2 end t[#t+1] = function() return a end end end
    local p, q, r, s, u, v, w = 5, 5, 5, 5, 5, 5, 5
    return t[1]() .. "," .. tostring(loadstring(string.dump(
      do for i = 1, 2 do local a for j = 1, 2 do if j == 2 then break 2 end
        local g = function() return a end end end tostring() end)) ~= nil)]], "1,true"},
  {"count 0", [[while true do break 0 end]], "compile: src:1: no loop to break near 'end'"},
  {"too many", [[for i = 1, 2 do for j = 1, 2 do break 3 end end]],
   "compile: src:1: no loop to break near 'end'"},
  {"negative", [[while true do break -1 end]], "compile: src:1: 'end' expected near '-'"},
  {"outside", [[break]], "compile: src:1: no loop to break near '<eof>'"},
  {"huge", [[while true do break 1e300 end]], "compile: src:1: no loop to break near 'end'"},
}, function(r) return run(r[2]) end)

cases("optional keywords", {
  {"if", [[local x = 1 if x == 1 return "yes" end]], "yes"},
  {"elseif", [[local x = 2 if x == 1 return 1 elseif x == 2 return 2 else return 3 end]], 2},
  {"while", [[local i = 0 while i < 3 i = i + 1 end return i]], 3},
  {"numeric for", [[local s = 0 for i = 1, 3 s = s + i end return s]], 6},
  {"generic for", [[local s = 0 for _, v in ipairs({4, 5}) s = s + v end return s]], 9},
  {"with keywords", [[local s = 0 for i = 1, 2 do if i then s = s + i end end return s]], 3},
  {"in still required", [[for k pairs({}) end]], "compile: src:1: '=' or 'in' expected near 'pairs'"},
}, function(r) return run(r[2]) end)

cases("do function", {
  {"value", [[local f = do return 42 end return f()]], 42},
  {"type", [[return type(do end)]], "function"},
  {"statement is a block", [[do return 42 end]], 42},
  {"called at once", [[return (do return 7 end)()]], 7},
  {"argument", [[local function call(f) return f() end return call(do return "a" end)]], "a"},
  {"upvalue", [[local a = 5 local g = do a = a + 1 return a end g() return g()]], 7},
  {"no parameters", [[local f = do return ... end]], "compile: src:1: cannot use '...' outside a vararg function near '...'"},
  {"end missing", "f = do return 1", "compile: src:1: 'end' expected near '<eof>'"},
  -- as for `function', the line is the one of the token after the keyword
  {"end missing later", "f = do return 1\n\n", "compile: src:3: 'end' expected (to close 'do' at line 1) near '<eof>'"},
}, function(r) return run(r[2]) end)

g1, g2 = "one", "two"
cases("pseudo-variables", {
  {"increment", [[local x = 1 x = $ + 1 return x]], 2},
  {"swap", [[local a, b = 1, 2 a, b = $2, $1 return a .. b]], "21"},
  {"scale each", [[local a, b = 2, 3 a, b = $ * 2, $ * 3 return a .. "," .. b]], "4,9"},
  {"unchanged", [[local x, y = 1, 2 x, y = $, $ return x .. y]], "12"},
  {"globals", [[g1, g2 = $2, $1 return g1 .. g2]], "twoone"},
  {"upvalue", [[local u = 3 local f = function() u = $ * u end f() return u]], 9},
  {"field", [[local t = {x = "a"} t.x = $ .. "!" return t.x]], "a!"},
  {"method on it", [[local s = "ab" s = $:upper() return s]], "AB"},
  {"index it", [[local t = {k = {1, 2}} t = $.k return t[2] ]], 2},
  {"call it", [[local f = function() return 5 end f = $() return f]], 5},
  {"table constructor", [[local t = 1 t = { $ } return t[1] ]], 1},
  {"indexed evaluated once", [[local t, n = {5}, 0
    local function k() n = n + 1 return 1 end
    t[k()] = $ * 2 return t[1] .. "," .. n]], "10,1"},
  {"indexed in a list", [[local t = {1, 2} t[1], t[2] = $2, $1 return t[1] .. t[2] ]], "21"},
  {"nested call list", [[local a, b = 1, 2 a, b = math.max(10, $), $ return a .. "," .. b]], "10,2"},
  {"among targets", [[a = 0 a, $ = 1, 2 return a]], 1},
  {"out of range", [[local x x = $2]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"local statement", [[local y = $]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"nested function", [[x = function() return $ end]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"condition", [[if $ then end]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"first target", [[$ = 1]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"after the statement", [[local x x = 1 return $]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"indexed as target", [[local t = {} t[1], $ = 1, 2]], "compile: src:1: syntax error near '='"},
}, function(r) return run(r[2]) end)

cases("priority", {
  {"& with +", [[6 & 3 + 1]], 3},
  {"<< above +", [[2 + 1 << 2]], 6},
  {"<< with *", [[1 << 2 * 3]], 12},
  {"| with -", [[8 | 4 - 1]], 11},
  {"^^ left to right", [[1 ^^ 3 ^^ 7]], 5},
  {">> left to right", [[256 >> 2 >> 2]], 16},
  {"above comparison", [[7 & 5 == 5]], true},
  {"above concat", [[1 | 2 .. "x"]], "3x"},
  {"unary first", [[~1 + 1]], 4294967295},
  {"unary minus first", [[-1 >> 28]], 15},
  {"power first", [[2 ^ 2 << 1]], 8},
  {"not ~ binary", [[1 ~ 2]], "compile: src:1: '<eof>' expected near '~'"},
  {"and/or below", [[nil or 1 & 3]], 1},
}, function(r) return eval(r[2]) end)

finish()
