# A fatal error opens a box named "Error" with the icon and the message; the
# process waits for it, Return, Escape or a click on OK closes it, and the status
# is 1 with the message on standard error.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='local n = 0
function GAME:Think() n = n + 1 if n == 10 then error("the bridge is out", 0) end end' idle_game
start_xvfb

# run_until_box: starts the game and waits for its error box; sets $box.
run_until_box() {
  start_game
  box=$(wait_window Error) || fail "no window named Error"
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || fail "the process did not wait for the box"
  # The traceback comes first; the message, as the box shows it, is last.
  err_raw=$(cat "$fixture/.err"; echo .) && err_raw=${err_raw%.}
  split_traceback
  [ -n "$traceback" ] && [ "$message" = "Client: the bridge is out" ] ||
    fail "stderr before the box on $DISPLAY: [$err_raw]"
}

# finish: waits for the process to end after the box closed; checks status 1.
finish() {
  wait_game 10 "$1 (closing the box)"
  expect_status 1
  split_traceback
  [ "$message" = "Client: the bridge is out" ] || fail "$1: stderr [$err_raw]"
}

run_until_box
# The icon: a red disc (its centre is crossed in white).
pixel=$(import -window "$box" -crop 1x1+32+20 -depth 8 txt:- | tail -n 1)
grep -qiE 'srgb\(2[0-9][0-9],0,0\)|#[C-F][0-9A-F]0000' <<<"$pixel" || fail "no red icon: $pixel"
xdotool key Return
finish Return

run_until_box
geometry=$(xwininfo -id "$box")
w=$(awk '/Width:/ {print $2}' <<<"$geometry")
h=$(awk '/Height:/ {print $2}' <<<"$geometry")
# The OK button is centred at the bottom, 16 pixels above the edge.
xdotool mousemove --window "$box" $((w / 2)) $((h - 16 - 13)) click 1
finish "A click on OK"

run_until_box
xdotool key Escape
finish Escape

# A finaliser's error while the states close (here after Escape ends the
# game) opens the box as well, and the box waits for its OK.
reset_fixture
default_config
GAME_EXTRA='if CLIENT then
  KEEP = newproxy(true)
  getmetatable(KEEP).__gc = function() error("the bridge fell at the end", 0) end
end' idle_game
start_game
win=$(wait_window Fixture) || fail "no game window"
xdotool windowfocus --sync "$win"
xdotool key --window "$win" Escape
wait_window Error >/dev/null || fail "no box for the error at close"
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the process did not wait for the box of the error at close"
xdotool key Return
wait_game 10 "the error at close (closing the box)"
expect_status 1
expect_err_raw "Client: the bridge fell at the end"
