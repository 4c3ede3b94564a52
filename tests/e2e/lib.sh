# Shared by the end-to-end tests: fixture games in a temporary folder and runs
# of the real executable, headless or under a virtual X server.
set -euo pipefail
: "${BRINDLEMARK:?set by CTest}"

fixture=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$fixture"
}
trap cleanup EXIT
# Every game needs a "Loading" image: a plain one unless a test writes its own.
loading_image() { printf '2 2\n102030 405060\n01\n10\n' | perl "$E2E_DIR/bmp8.pl" "$fixture/data/Loading.bmp"; }
mkdir -p "$fixture/data"
loading_image

fail() { echo "FAIL: $*" >&2; exit 1; }

# reset_fixture: an empty fixture again (for scripts that run several cases).
reset_fixture() {
  find "$fixture" -mindepth 1 -delete
  mkdir -p "$fixture/data"
  loading_image
}

# write FILE: standard input into the fixture (folders made as needed).
write() { mkdir -p "$(dirname "$fixture/$1")"; cat >"$fixture/$1"; }

# A Config.lua that binds the arrows and WASD, Space and Return.
default_config() {
  write Config.lua <<'LUA'
Keyboard = { [KEY.UP] = BTN.UP, [KEY.DOWN] = BTN.DOWN, [KEY.LEFT] = BTN.LEFT,
             [KEY.RIGHT] = BTN.RIGHT, [KEY.W] = BTN.UP, [KEY.S] = BTN.DOWN,
             [KEY.A] = BTN.LEFT, [KEY.D] = BTN.RIGHT,
             [KEY.SPACE] = BTN.JUMP, [KEY.RETURN] = BTN.OK }
LUA
}

# An init.lua whose callbacks do nothing; GAME_EXTRA (Lua text) is appended.
idle_game() {
  write data/init.lua <<LUA
GAME = { Title = "Fixture" }
function GAME:Init() end
function GAME:Think() end
function GAME:Draw(screen) end
function GAME:NetRecv(a, b) end
${GAME_EXTRA:-}
LUA
}

# run_headless [TIMEOUT]: runs the game with SDL's dummy drivers until it ends
# or TIMEOUT seconds pass; then SIGTERM asks it to quit like a desktop would
# (a normal end, status 0). Sets $status, $out and $err (the captured streams,
# trailing newlines stripped) and $err_raw (standard error byte for byte).
run_headless() {
  local limit=${1:-20}
  set +e
  (cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' \
    timeout --preserve-status -k 10 "$limit" "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err")
  status=$?
  set -e
  out=$(cat "$fixture/.out")
  err=$(cat "$fixture/.err")
  err_raw=$(cat "$fixture/.err"; echo .)
  err_raw=${err_raw%.}
}

# split_traceback [TEXT]: splits TEXT (default $err_raw) into $traceback (the
# "stack traceback:" block a script error prints first, empty when there is
# none) and $message (the rest, byte for byte: the message, as the error box
# shows it).
split_traceback() {
  local text=${1-$err_raw}
  traceback='' message=$text
  [[ $text == $'stack traceback:\n'* ]] || return 0
  local rest=${text#*$'\n'}
  traceback="stack traceback:"
  while [[ $rest == $'\t'*$'\n'* ]]; do
    traceback+=$'\n'"${rest%%$'\n'*}"
    rest=${rest#*$'\n'}
  done
  message=$rest
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, expected $1; stderr: $err"; }
# expect_err TEXT: standard error is TEXT (trailing newlines aside), after
# the stack traceback that a script's run error prints first.
expect_err() {
  split_traceback "$err"
  local text=$message
  while [[ $text == *$'\n' ]]; do text=${text%$'\n'}; done
  [ "$text" = "$1" ] || fail "stderr was [$err], expected [$1]"
}
# expect_err_raw TEXT: standard error is exactly TEXT, trailing newline included.
expect_err_raw() { [ "$err_raw" = "$1" ] || fail "stderr was [$err_raw], expected [$1]"; }
expect_out_has() { grep -qF -- "$1" <<<"$out" || fail "stdout lacks [$1]; stdout: $out"; }

# start_xvfb [WxHxD]: a private virtual X server; sets DISPLAY. The server
# picks a free display number itself, so tests running side by side never
# share one.
start_xvfb() {
  local fifo="$fixture/.displayfd" n=
  mkfifo "$fifo"
  # -noreset: a server that resets after each last client refuses connections
  # for a moment, which the game may hit right after the xdpyinfo probe.
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1600x1200x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || fail "could not start Xvfb"
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb on $DISPLAY does not answer"
}

# wait_window NAME: the id of the first window with that name (10 s at most).
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# start_game: runs the game in the background on $DISPLAY (start_xvfb first)
# with the dummy audio driver; sets $game_pid.
start_game() {
  (cd "$fixture" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
  game_pid=$!
}

# wait_game [TIMEOUT] [WHAT]: waits up to TIMEOUT seconds (default 10) for the
# game to end, failing with WHAT when it does not; then sets $status, $out,
# $err and $err_raw as run_headless does.
wait_game() {
  local limit=${1:-10}
  for _ in $(seq $((limit * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid"
    fail "${2:-the game} did not end; stderr: $(cat "$fixture/.err")"
  fi
  set +e; wait "$game_pid"; status=$?; set -e
  out=$(cat "$fixture/.out")
  err=$(cat "$fixture/.err")
  err_raw=$(cat "$fixture/.err"; echo .)
  err_raw=${err_raw%.}
}
