# Quit signals reach a script that never gives control back: SIGTERM, SIGINT,
# SIGHUP, SIGQUIT and SIGUSR1 interrupt it ("interrupted", as the stock
# interpreter does for Ctrl-C) and the game ends as for a quit, with status 0 and the
# files the scripts hold open written out (those that the interrupted
# callback itself wrote are kept back: see save_interrupted.sh); a second
# signal ends it at once;
# SIGPIPE is ignored. Each signal is sent while the script is stuck.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

# start_stuck: runs the fixture headless in the background and waits until
# its script has made base/stuck (and so is stuck right after).
start_stuck() {
  rm -f "$fixture/base/stuck"
  [ -z "${KEEP_MARKER:-}" ] || { mkdir -p "$fixture/base"; : >"$fixture/base/stuck"; }
  (cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' \
    exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
  game_pid=$!
  for _ in $(seq 100); do [ -e "$fixture/base/stuck" ] && return 0; sleep 0.1; done
  fail "$1: the script never got stuck; stderr: $(cat "$fixture/.err")"
}

# wait_end WHAT SECONDS: the game must end within SECONDS; sets $status, $err.
wait_end() {
  for _ in $(seq $(($2 * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid"
    fail "$1: the game did not end within $2 s"
  fi
  set +e; wait "$game_pid"; status=$?; set -e
  game_pid=
  err=$(cat "$fixture/.err")
}

# A file kept open with unwritten data, written as init.lua runs; in the
# callback that gets stuck, the marker, then a loop.
KEPT='if CLIENT then kept = io.open("kept", IO.WRITE) kept:putstr("saved") end'
STUCK='local f = io.open("stuck", IO.WRITE) f:close()'

stuck_case() {  # NAME SIGNAL
  start_stuck "$1"
  kill -"$2" "$game_pid"
  wait_end "$1" 5
  [ "$status" -eq 0 ] || fail "$1: status $status; stderr [$err]"
  [ -z "$err" ] || fail "$1: stderr [$err]"
  [ "$(cat "$fixture/base/kept" 2>/dev/null)" = saved ] || fail "$1: the open file was not written out"
}

reset_fixture
write Config.lua <<<"while true do end"
KEEP_MARKER=1 start_stuck "Config.lua"
sleep 1
kill -TERM "$game_pid"
wait_end "endless Config.lua" 5
[ "$status" -eq 0 ] || fail "endless Config.lua: status $status; stderr [$err]"

for sig in TERM INT HUP QUIT USR1; do
  reset_fixture
  default_config
  GAME_EXTRA="$KEPT if SERVER then function GAME:Think() $STUCK while true do end end end" idle_game
  stuck_case "SIG$sig in the server's Think" "$sig"
done

reset_fixture
default_config
GAME_EXTRA="$KEPT if CLIENT then function GAME:Init() $STUCK
  while true do pcall(function() while true do end end) end end end" idle_game
stuck_case "a client Init that catches the interruption" TERM

reset_fixture
default_config
GAME_EXTRA="$KEPT if CLIENT then function GAME:Draw() $STUCK
  local co = coroutine.wrap(function() while true do end end) co() end end" idle_game
stuck_case "a loop in a coroutine of Draw" INT

reset_fixture
default_config
GAME_EXTRA="$KEPT if SERVER then function GAME:NetRecv() $STUCK while true do end end
else function GAME:Think() net.send('x') end end" idle_game
stuck_case "a loop in NetRecv" TERM

# SIGPIPE changes nothing; the game ends on the quit that follows.
reset_fixture
default_config
GAME_EXTRA='local n = 0
function GAME:Think() n = n + 1 if SERVER and n == 10 then local f = io.open("stuck", IO.WRITE) f:close() end end' idle_game
start_stuck "SIGPIPE"
kill -PIPE "$game_pid"
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "SIGPIPE ended the game"
kill -TERM "$game_pid"
wait_end "SIGPIPE, then SIGTERM" 5
[ "$status" -eq 0 ] || fail "SIGPIPE, then SIGTERM: status $status; stderr [$err]"

# A pattern that backtracks for ever runs inside the interpreter's string
# library, where no interruption reaches it: the game ends at once on a
# second signal (one sent twice at once is one request), and by itself two
# seconds after the first.
PATTERN='string.find(string.rep("a", 40), string.rep("a*", 40) .. "b")'
reset_fixture
default_config
GAME_EXTRA="if CLIENT then function GAME:Think() local f = io.open('stuck', IO.WRITE) f:close() $PATTERN end end" idle_game
start_stuck "pattern, two signals"
kill -TERM "$game_pid"
kill -TERM "$game_pid"  # the same request, as timeout(1) sends it
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "pattern: a signal sent twice at once ended the game at once"
kill -TERM "$game_pid"
wait_end "pattern, two signals" 1
[ "$status" -eq 143 ] || fail "pattern, two signals: status $status"
start_stuck "pattern, one signal"
kill -INT "$game_pid"
wait_end "pattern, one signal" 4
[ "$status" -eq 130 ] || fail "pattern, one signal: status $status"

# A finaliser stuck while the states close, after an error ended the game:
# no hook reaches it there, and one signal still ends the process.
reset_fixture
default_config
GAME_EXTRA='if CLIENT then
  keep = newproxy(true)
  getmetatable(keep).__gc = function() print("closing") while true do end end
end
local n = 0
function GAME:Think() n = n + 1 if SERVER and n == 3 then error("ends", 0) end end' idle_game
(cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' \
  exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
game_pid=$!
for _ in $(seq 100); do grep -q closing "$fixture/.out" && break; sleep 0.1; done
grep -q closing "$fixture/.out" || fail "the finaliser never ran at shutdown; stderr: $(cat "$fixture/.err")"
kill -TERM "$game_pid"
wait_end "a finaliser stuck in the shutdown, one signal" 5
[ "$status" -eq 143 ] || fail "a finaliser stuck in the shutdown: status $status"
