# Every fatal path of the start-up and of the callbacks ends with status 1 and
# exactly its message on standard error, after the stack traceback where a
# script raised the error while running; the shutdown still runs (the states
# are closed, so their finalisers print).
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

# check NAME EXPECTED_MESSAGE [traced]: runs the fixture as it stands; with
# "traced" the message must follow a traceback, otherwise it stands alone.
check() {
  run_headless 10
  [ "$status" -eq 1 ] || fail "$1: status $status; stderr [$err_raw]"
  split_traceback
  [ "$message" = "$2" ] || fail "$1: message was [$message], expected [$2]; stderr [$err_raw]"
  if [ "${3:-}" = traced ]; then
    [ -n "$traceback" ] || fail "$1: no traceback before the message"
  else
    [ -z "$traceback" ] || fail "$1: unexpected traceback [$traceback]"
  fi
}

# game NAME EXTRA EXPECTED: an idle game with EXTRA appended to init.lua.
game() {
  reset_fixture
  default_config
  GAME_EXTRA="$2" idle_game
  check "$1" "$3" traced
}

reset_fixture
write data/init.lua <<<'GAME = {}'
check "no Config.lua" "cannot open Config.lua: No such file or directory"

reset_fixture
write Config.lua <<<'Keyboard = = {}'
check "broken Config.lua" "Config.lua:1: unexpected symbol near '='"

reset_fixture
write Config.lua <<<'print("settings")'
check "Config.lua calling a library" "Config.lua:1: attempt to call global 'print' (a nil value)" traced

reset_fixture
write Config.lua <<<'Keyboard = { [KEY.SPACE] = "jump" }'
check "non-integer Keyboard value" \
  $'PANIC: unprotected error in call to Lua API (bad argument #-1 (number expected, got string))\n'

reset_fixture
write Config.lua <<<'Keyboard = { jump = BTN.JUMP }'
check "non-integer Keyboard key" \
  $'PANIC: unprotected error in call to Lua API (bad argument #-2 (number expected, got string))\n'

reset_fixture
write Config.lua <<<'Render = { Resolution = { "wide" } }'
check "non-integer Resolution" \
  $'PANIC: unprotected error in call to Lua API (bad argument #-1 (number expected, got string))\n'

reset_fixture
default_config
check "no init.lua" "cannot open init.lua: No such file or directory"

reset_fixture
default_config
write data/init.lua <<<'GAME = { = }'
check "broken init.lua" "data/init.lua:1: unexpected symbol near '='"

reset_fixture
default_config
write data/init.lua <<<'include("lib.lua")'
write base/lib.lua <<<'local x = nil; x.y = 1'
check "error in an included file" "base/lib.lua:1: attempt to index local 'x' (a nil value)" traced

# Errors in each callback of each state. Line 6 of init.lua is the first
# line of the appended text.
game "client Init" 'if CLIENT then function GAME:Init() error("boom") end end' "Client: data/init.lua:6: boom"
game "server Init" 'if SERVER then function GAME:Init() error("boom") end end' "Server: data/init.lua:6: boom"
game "client Think" 'if CLIENT then function GAME:Think() error("boom", 0) end end' "Client: boom"
game "server Think" 'if SERVER then function GAME:Think() error("boom", 0) end end' "Server: boom"
game "client Draw" 'function GAME:Draw() error("boom", 0) end' "Client: boom"
game "client NetRecv" 'if SERVER then function GAME:Think() net.send(0, "hi") end
else function GAME:NetRecv(m) error("got " .. m, 0) end end' "Client: got hi"
game "server NetRecv" 'if CLIENT then function GAME:Think() net.send("hi") end
else function GAME:NetRecv(u, m) error(u .. " sent " .. m, 0) end end' "Server: 0 sent hi"
game "missing Think" 'GAME.Think = nil' "Client: attempt to call a nil value"
game "missing server NetRecv" 'if CLIENT then function GAME:Think() net.send("hi") end else GAME.NetRecv = nil end' \
  "Server: attempt to call a nil value"
game "bad net.send" 'if SERVER then function GAME:Think() net.send("zero", "x") end end' \
  "Server: data/init.lua:6: bad argument #1 to 'send' (number expected, got string)"
game "error object" 'function GAME:Think() error({}) end' "Client: (error object is a table value)"
game "message with %" 'function GAME:Think() error("100% sure: %s %d %n %%", 0) end' "Client: 100% sure: %s %d %n %%"

# The shutdown runs after a fatal error: both states are closed.
game "shutdown after fatal" '
local p = newproxy(true)
getmetatable(p).__gc = function() print((CLIENT and "client" or "server") .. " closed") end
GAME.proxy = p
if SERVER then function GAME:Think() error("late", 0) end end' "Server: late"
[ "$out" = $'client closed\nserver closed' ] || fail "shutdown after fatal: stdout [$out]"

# Wine does not pass the desktop's quit (SIGTERM) on to the game.
if [ -n "${E2E_NO_SIGNALS:-}" ]; then
  echo ok
  exit 0
fi

# A fatal error while the shutdown closes the states (here a finaliser that
# includes a missing file after a desktop quit) still ends with its message
# and status 1, without exiting twice.
reset_fixture
default_config
GAME_EXTRA='
if CLIENT then
  GAME.proxy = newproxy(true)
  getmetatable(GAME.proxy).__gc = function() include("gone.lua") end
end' idle_game
run_headless 2
expect_status 1
split_traceback
[ "$message" = "data/init.lua:9: cannot open gone.lua: No such file or directory" ] ||
  fail "fatal in a finaliser: stderr [$err_raw]"
