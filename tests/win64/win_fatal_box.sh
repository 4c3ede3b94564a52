# A fatal error opens Windows' own message box captioned "Error"; the process
# waits for it, Return closes it, and the status is 1 with the message on
# standard error. The box shows the message also where the process has no
# standard error (a game started from the desktop has none): its size, which
# follows its text, is the same with the stream closed.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='local n = 0
function GAME:Think() n = n + 1 if n == 10 then error("the bridge is out, and so is the ferry", 0) end end' idle_game
start_xvfb

# box_of STDERR_REDIRECTION: starts the game, waits for its box, records its
# size in $size and a picture of the screen, closes the box with Return and
# waits for the end.
box_of() {
  (cd "$fixture" && eval "exec $1" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out") &
  game_pid=$!
  box=$(wait_window Error) || fail "no window named Error ($1)"
  sleep 1
  kill -0 "$game_pid" 2>/dev/null || fail "the process did not wait for the box ($1)"
  size=$(xwininfo -id "$box" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  import -window root "$fixture/.box.png" 2>/dev/null || true
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
  wait_game 10 "the game (closing the box)"
  expect_status 1
}

box_of '2>"$fixture/.err"'
split_traceback
[ -n "$traceback" ] && [ "$message" = "Client: the bridge is out, and so is the ferry" ] ||
  fail "stderr: [$err_raw]"
with_stderr=$size
box_of '2>&-'
[ "$size" = "$with_stderr" ] || fail "the box is $size without standard error, $with_stderr with it"
echo ok
