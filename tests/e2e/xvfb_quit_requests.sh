# Quit requests on a desktop: the window's close button ends a game whose
# script is stuck in an endless loop (as a quit, status 0); a quit signal
# closes the error box (status 1); the box shows its message even when
# standard error is closed, and a huge message only in part, at once.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
: "${X11_CLOSE_WINDOW:?set by CTest}"
default_config
start_xvfb

# The close button while a callback never returns.
GAME_EXTRA='kept = io.open("kept", IO.WRITE) kept:putstr("saved")
local n = 0
function GAME:Think() n = n + 1 if CLIENT and n == 5 then
  local f = io.open("stuck", IO.WRITE) f:close() while true do end end end' idle_game
start_game
for _ in $(seq 100); do [ -e "$fixture/base/stuck" ] && break; sleep 0.1; done
[ -e "$fixture/base/stuck" ] || fail "the script never got stuck; stderr: $(cat "$fixture/.err")"
window=$(wait_window Fixture) || fail "no game window"
"$X11_CLOSE_WINDOW" "$window"
wait_game 10 "the stuck game (its close button)"
expect_status 0
[ "$(cat "$fixture/base/kept" 2>/dev/null)" = saved ] || fail "the open file was not written out"

# A quit signal while the box is up.
reset_fixture
default_config
GAME_EXTRA='function GAME:Think() error("the bridge is out", 0) end' idle_game
start_game
wait_window Error >/dev/null || fail "no window named Error"
kill -TERM "$game_pid"
wait_game 5 "the game with its error box up (SIGTERM)"
expect_status 1

# Standard error closed: the box still holds the message.
reset_fixture
default_config
GAME_EXTRA='function GAME:Think() error(string.rep("the bridge is out ", 6), 0) end' idle_game
: >"$fixture/.err"
(cd "$fixture" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out" 2>&-) &
game_pid=$!
box=$(wait_window Error) || fail "no window named Error with standard error closed"
width=$(xwininfo -id "$box" | awk '/Width:/ {print $2}')
# An empty box is 232 pixels wide; a hundred characters of "fixed" are 600.
[ "$width" -gt 500 ] || fail "the box is $width pixels wide: its text is missing"
sleep 0.5
xdotool key Return
wait_game 5 "the box with standard error closed"
expect_status 1

# A message of a megabyte: standard error gets all of it, the box its start,
# shown at once.
reset_fixture
default_config
GAME_EXTRA='function GAME:Think() error(string.rep("x", 1000000), 0) end' idle_game
start_game
wait_window Error >/dev/null || fail "no box for a long message within 10 s"
kill -TERM "$game_pid"
wait_game 5 "the box of a long message"
expect_status 1
[ "$(tr -cd x <"$fixture/.err" | wc -c)" -eq 1000000 ] || fail "standard error lacks part of the message"
