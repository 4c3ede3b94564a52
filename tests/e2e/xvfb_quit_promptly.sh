# Escape and a desktop quit end the process promptly, even right after noises
# were stopped (whose releases once kept it waiting over a second). The bound
# is generous for a loaded machine; a lingering shutdown still exceeds it.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='local frame = 0
function GAME:Think()
  if SERVER then return end
  frame = frame + 1
  if frame % 10 == 0 then snd.noise(frame % 20 == 0) end
  if frame % 10 == 5 then snd.noise(nil) end
  if frame == 60 then print("noisy") end
end' idle_game
start_xvfb

# ends_within MS WHAT: the game ends within MS milliseconds from now.
ends_within() {
  local start
  start=$(date +%s%N)
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $(( ($(date +%s%N) - start) / 1000000 )) -le "$1" ] || fail "$2: still running after $1 ms"
    sleep 0.01
  done
  echo "$2: ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"
  wait_game 1 "$2"
  expect_status 0
  expect_err ""
}

# wait_noisy: the game has been starting and stopping noises for a while.
wait_noisy() {
  for _ in $(seq 100); do grep -q noisy "$fixture/.out" && return 0; sleep 0.1; done
  fail "the game did not get going"
}

start_game
win=$(wait_window Fixture) || fail "no game window"
sleep 1
xdotool windowfocus --sync "$win"
wait_noisy
xdotool key --window "$win" Escape
ends_within 1000 Escape

start_game
wait_window Fixture >/dev/null || fail "no game window"
wait_noisy
kill -TERM "$game_pid"  # what a desktop's quit does: SDL_QUIT
ends_within 1000 "a quit"
