# The server writes a save under base; the client reads it back by the same
# name, and base shadows the copy shipped under data. Both states refuse the
# same paths and allow the same near-misses.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
printf 'old!' >"$fixture/data/score.dat"
mkdir -p "$fixture/base/saves"
write data/init.lua <<'LUA'
local role = SERVER and "server" or "client"

local refused = { "../x", "sub/../x", "a..b", "C:x", "/x", "\\x", "100%.txt" }
local allowed = { "saves/slot1.dat", "near.miss.dat", ".hidden" }
local function check_paths()
  for _, p in ipairs(refused) do
    local ok, err = pcall(io.open, p, IO.WRITE)
    assert(not ok and err:find("No reverse or absolute folder navigation please.", 1, true), p)
    assert(io.exists(p) == false, p)
  end
  for _, p in ipairs(allowed) do
    local f = io.open(p, IO.WRITE)
    assert(f:tell() == 0, p)
    f:putstr(role)
    f:close()
    assert(io.exists(p), p)
  end
  local ok, err = pcall(io.open, "x", IO.TEXT)
  assert(not ok and err:find("No read or write operation given; Cannot open file.", 1, true))
  print(role .. " paths ok")
end

GAME = { Title = "file library" }
function GAME:Init()
  check_paths()
  if SERVER then
    local f = io.open("score.dat", IO.WRITE, ENDIAN.BIG)
    f:putnum(4660, 2)
    f:putstr("hi", 4)
    f:close()
    print("server wrote")
  end
end
function GAME:Think()
  if CLIENT then
    local f = io.open("score.dat", IO.READ, ENDIAN.BIG)
    print("client read " .. tostring(f:getnum(2)) .. " " .. tostring(f:getstr(4)))
    f:close()
    error("end of test")
  end
end
function GAME:NetRecv() end
function GAME:Draw() end
LUA
run_headless 10
expect_status 1
expect_out_has "client paths ok"
expect_out_has "server paths ok"
expect_out_has "server wrote"
expect_out_has "client read 4660 hi"
grep -qF "end of test" <<<"$err" || fail "the client did not reach its read; stderr: $err"
[ "$(od -An -tx1 "$fixture/base/score.dat" | tr -d ' \n')" = "123468690000" ] || fail "base/score.dat holds the wrong bytes"
[ "$(cat "$fixture/data/score.dat")" = "old!" ] || fail "the shipped data/score.dat was changed"
[ "$(cat "$fixture/base/saves/slot1.dat")" = "server" ] || fail "base/saves/slot1.dat was not written by the server last"
# base/../x is the fixture's own x; every other refused path would land in base.
[ ! -e "$fixture/x" ] || fail "a refused path wrote outside base"
files=$(cd "$fixture/base" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./.hidden ./near.miss.dat ./saves/slot1.dat ./score.dat " ] || fail "base holds [$files]"
