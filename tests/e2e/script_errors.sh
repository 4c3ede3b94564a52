# What a game developer sees when something is wrong: a script error prints
# the stack traceback and then the message as the last line; a failing
# library call names the script's file and line; a mistyped key or button in
# Config.lua is named with its line; a folder without a game says so.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

# A run error two calls deep, inside an included file: the traceback names
# every level with its file and line, innermost first.
default_config
write data/init.lua <<'LUA'
local rules = include("rules.lua")
GAME = {}
function GAME:Init() end
function GAME:Think() rules.step(nil) end
function GAME:Draw() end
LUA
write data/rules.lua <<'LUA'
local rules = {}
local function move(hero)
  return hero.x + 1
end
function rules.step(hero)
  move(hero)
end
return rules
LUA
run_headless 10
expect_status 1
split_traceback
[ "$message" = "Client: data/rules.lua:3: attempt to index local 'hero' (a nil value)" ] ||
  fail "traceback case: stderr [$err_raw]"
expected=$'stack traceback:\n\tdata/rules.lua:3: in function \'move\'\n\tdata/rules.lua:6: in function \'step\'\n\tdata/init.lua:4: in function <data/init.lua:4>'
[ "$traceback" = "$expected" ] || fail "traceback was [$traceback], expected [$expected]"

# Errors raised by the runtime for a script's call name that call's place.
# case NAME INIT_BODY EXPECTED_MESSAGE: the call sits on line 3 of init.lua.
case_init() {
  reset_fixture
  default_config
  write data/init.lua <<LUA
GAME = {}
function GAME:Init()
  $2
end
function GAME:Think() end
function GAME:Draw() end
LUA
  run_headless 10
  [ "$status" -eq 1 ] || fail "$1: status $status; stderr [$err_raw]"
  split_traceback
  [ "$message" = "$3" ] || fail "$1: message [$message], expected [$3]"
}
case_init "missing image" 'pbm.load("Nowhere")' $'data/init.lua:3: Could not find image \'Nowhere\'\n'
case_init "bad argument" 'pbm.load({})' \
  "Client: data/init.lua:3: bad argument #1 to 'load' (string expected, got table)"
case_init "missing include" 'include("gone.lua")' "data/init.lua:3: cannot open gone.lua: No such file or directory"

# Config.lua: a name that BTN or KEY lacks is reported with its line; the
# valid names on the lines before it still work as before.
# config_case NAME LINE2 EXPECTED_MESSAGE
config_case() {
  reset_fixture
  idle_game
  write Config.lua <<LUA
Keyboard = { [KEY.UP] = BTN.UP, [KEY["KP+"]] = { BTN.JUMP, BTN.OK },
  $2
}
LUA
  run_headless 10
  [ "$status" -eq 1 ] || fail "$1: status $status; stderr [$err_raw]"
  split_traceback
  [ "$message" = "$3" ] || fail "$1: message [$message], expected [$3]"
}
config_case "mistyped button" '[KEY.A] = BTN.JUMPP,' "Config.lua:2: BTN has no button named 'JUMPP'"
config_case "button in a list" '[KEY.B] = { BTN.OK, BTN.Shoot },' "Config.lua:2: BTN has no button named 'Shoot'"
config_case "mistyped key" '[KEY.SPCAE] = BTN.JUMP,' "Config.lua:2: KEY has no key named 'SPCAE'"
config_case "lower-case key" '[KEY.space] = BTN.JUMP,' "Config.lua:2: KEY has no key named 'space'"
config_case "digit key as a number" '[KEY[1]] = BTN.JUMP,' \
  "Config.lua:2: KEY has no key 1 (names are strings: KEY[\"1\"])"

# A folder with no Config.lua and no data folder holds no game.
reset_fixture
rm -r "$fixture/data"
run_headless 10
expect_status 1
case "$err" in "There is no game in this folder"*"tools/new-game.sh"*) ;; *) fail "empty folder: stderr [$err]" ;; esac

# Standard output is line-buffered: a print reaches a pipe while the game
# still runs, and in order with an error that follows it.
reset_fixture
default_config
GAME_EXTRA='local n = 0
function GAME:Think()
  n = n + 1
  if CLIENT and n == 1 then print("first frame") end
  if CLIENT and n == 250 then print("about to fail") error("stop", 0) end
end' idle_game
(cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' \
  timeout -k 5 20 "$BRINDLEMARK" >"$fixture/.both" 2>&1) &
game_pid=$!
for _ in $(seq 200); do
  grep -q "first frame" "$fixture/.both" 2>/dev/null && break
  sleep 0.02
done
# The print of the first frame is there before the game has reached frame 250.
grep -q "first frame" "$fixture/.both" || fail "the first print did not reach the pipe while the game ran"
grep -q "about to fail" "$fixture/.both" && fail "the test ran too slowly to tell (frame 250 already reached)"
set +e; wait "$game_pid"; status=$?; set -e
game_pid=
expect_status 1
[ "$(head -n 2 "$fixture/.both")" = $'first frame\nabout to fail' ] || fail "order: [$(cat "$fixture/.both")]"
[ "$(sed -n 3p "$fixture/.both")" = "stack traceback:" ] || fail "order: [$(cat "$fixture/.both")]"
[ "$(tail -n 1 "$fixture/.both")" = "Client: stop" ] || fail "order: [$(cat "$fixture/.both")]"
