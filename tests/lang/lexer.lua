-- Tokens, escapes and string interpolation.
dofile("harness.lua")

-- Expressions and the value they must give.
cases("token", {
  {"!= is ~=", [[1 != 2]], true},
  {"!= equal", [[1 != 1]], false},
  {"! is ~", [[!0 == ~0]], true},
  {"! is never not", [[!0]], 4294967295},
  {"<< greedy", [[1<<2]], 4},
  {"<= still", [[1<=2]], true},
  {">> greedy", [[8>>2]], 2},
  {">= still", [[2>=3]], false},
  {"^^ greedy", [[6^^3]], 5},
  {"^ still power", [[2^3]], 8},
  {"^^^ is ^^ then ^", [[(2^^^2)]], "compile: src:1: unexpected symbol near '^'"},
  {"< < is two tokens", [[1< <2]], "compile: src:1: unexpected symbol near '<'"},
  {"^ ^ is two tokens", [[2^ ^3]], "compile: src:1: unexpected symbol near '^'"},
  {"!== is ~= then =", [[1 !== 2]], "compile: src:1: unexpected symbol near '='"},
  {"<<= is << then =", [[1 <<= 2]], "compile: src:1: unexpected symbol near '='"},
  {"backslash in code", [[1 \ 2]], "compile: src:1: '<eof>' expected near '\\'"},
  {"continue is reserved", [[continue]], "compile: src:1: unexpected symbol near 'continue'"},
}, function(r) return eval(r[2]) end)

-- Escapes: the bytes they give, and their errors with the text read so far.
cases("escape", {
  {"x2", [['\x41']], "A"},
  {"x4", [['\x4142']], "AB"},
  {"x4 high byte first", [['\xC3A9']], "\195\169"},
  {"x2 then letter", [['\x41g']], "Ag"},
  {"x upper case", [['\xfF']], "\255"},
  {"u 1 byte", [['\u0041']], "A"},
  {"u 2 bytes", [['\u00e9']], "\195\169"},
  {"u 2 bytes top", [['\u07FF']], "\223\191"},
  {"u 3 bytes", [['\u20AC']], "\226\130\172"},
  {"u surrogate", [['\uD800']], "\237\160\128"},
  {"u 4 bytes", [['\u01F600']], "\240\159\152\128"},
  {"u limit", [['\u1FFFFF']], "\247\191\191\191"},
  {"dollar in single quotes", [['\$']], "$"},
  {"decimal", [['\65\066\0677']], "ABC7"},
  {"one-letter", [['\a\b\f\n\r\t\v']], "\7\8\12\10\13\9\11"},
  {"other char", [['\q\'\"\\']], "q'\"\\"},
  {"x0", [['\x']], "compile: src:1: escape sequence wrong size (2 or 4 digits) near '''"},
  {"x1", [['ab\x4']], "compile: src:1: escape sequence wrong size (2 or 4 digits) near ''ab'"},
  {"x3", [['\x414']], "compile: src:1: escape sequence wrong size (2 or 4 digits) near '''"},
  {"x5", [['\x41424']], "compile: src:1: escape sequence wrong size (2 or 4 digits) near '''"},
  {"u3", [["\u123"]], "compile: src:1: escape sequence wrong size (4 or 6 digits) near '\"'"},
  {"u5", [['\u00e9a']], "compile: src:1: escape sequence wrong size (4 or 6 digits) near '''"},
  {"u7", [['\u1234567']], "compile: src:1: escape sequence wrong size (4 or 6 digits) near '''"},
  {"u too large", [['\u200000']], "compile: src:1: escape sequence too large near '''"},
  {"decimal too large", [['\256']], "compile: src:1: escape sequence too large near '''"},
  {"unfinished", "'abc", "compile: src:1: unfinished string near '<eof>'"},
}, function(r) return eval(r[2]) end)

-- Interpolation: `\$` opens code in a double-quoted string, `\` closes it.
score, word, n = 5, "x", 3
function up(s) return string.upper(s) end
function wrap(s) return "<" .. s .. ">" end
cases("interpolation", {
  {"middle", [["Score: \$score\ points"]], "Score: 5 points"},
  {"only code", [["\$n\"]], "3"},
  {"expression inside", [["n+1=\$n + 1\!"]], "n+1=4!"},
  {"two in a row", [["\$n\\$score\"]], "35"},
  {"nested", [["a\$ up("b\$word\c") \d"]], "aBXCd"},
  {"single quotes do not", [['\$n']], "$n"},
  {"long strings do not", "[[\\$n\\]]", "\\$n\\"},
  {"comparison is not parenthesised", [[type("\$n == 3\")]], "boolean"},
  {"comparison value", [["\$n == 4\"]], false},
  {"comparison both sides", [["\$n == n\"]], true},
  {"escapes before and after", [["\x41\$n\\u0042"]], "A3B"},
  {"table item", [[#{ "a\$n\b" }]], 1},
  {"table item value", [[({ "a\$n\b" })[1] ]], "a3b"},
  {"table record", [[({ k = "a\$n\b" }).k]], "a3b"},
  -- the string is the call's argument; what follows it concatenates
  {"table call item", [[({ wrap "a\$word\b" })[1] ]], "<a>xb"},
  {"table call count", [[#{ wrap "a\$word\b", 1 }]], 2},
  {"open at the end", [["a\$n]], "a3"},
  {"open then code", "\"a\\$n\n+ 1", "a4"},
}, function(r) return eval(r[2]) end)

-- An interpolation left open does not leak into the next chunk.
check("depth per chunk", compile_error([[return "a\$1]]), "compiles")
check("depth reset", compile_error([[return 1 \ 2]]), "src:1: '<eof>' expected near '\\'")
check("line count inside", run("x = \"a\\$\n\n1\\\"\nerror('here')"),
      "error: src:4: here")

-- `$` carries its digits as a value; only an assignment can use it.
cases("pseudo token", {
  {"no digits", [[local a = 1 a = $ + 1 return a]], 2},
  {"digits", [[local a, b = 1, 2 a, b = $2, $1 return a * 10 + b]], 21},
  {"leading zeros", [[local a, b = 1, 2 a, b = $02, $01 return a]], 2},
  {"wraps modulo 2^32", [[local a = 7 a = $4294967297 return a]], 7},
  {"negative after wrap", [[local a = 7 a = $2147483648]],
   "compile: src:1: pseudo-variable out of range or not in assignment near '$'"},
  {"space ends digits", [[local a = 7 a = $ 2]], "compile: src:1: unexpected symbol near '2'"},
}, function(r) return run(r[2]) end)

finish()
