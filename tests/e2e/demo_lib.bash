# Shared by the demo's end-to-end tests (sourced after lib.sh; not a test: the
# name does not end in .sh): a copy of demo/ in the fixture folder, the running
# game and its window, key presses, screenshots and a few pixel measures.
demo_dir=$(cd "$E2E_DIR/../../demo" && pwd)
demo_pid=
demo_win=
# A failing test must not leave the game running.
trap '{ [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null; } || true; cleanup' EXIT

copy_demo() {
  cp -R "$demo_dir/." "$fixture/"
  rm -f "$fixture"/base/*.dat
}

# Starts the demo in the fixture under the current DISPLAY and waits for its
# window (captioned with the game's title once both states have started).
start_demo() {
  (cd "$fixture" && exec env SDL_AUDIODRIVER=dummy "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
  demo_pid=$!
  demo_win=$(wait_window "Brindlemark Demo") || fail "no demo window; stderr: $(cat "$fixture/.err")"
  xdotool windowfocus --sync "$demo_win" 2>/dev/null || true
}

# wait_demo SECONDS: waits for the game to end; sets $status, $out and $err.
wait_demo() {
  local i
  for i in $(seq $(($1 * 10))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && { kill "$demo_pid"; fail "the demo did not end"; }
  set +e
  wait "$demo_pid"
  status=$?
  set -e
  out=$(cat "$fixture/.out")
  err=$(cat "$fixture/.err")
}

press() { xdotool windowfocus "$demo_win" 2>/dev/null || true; xdotool key --delay 60 "$@"; }
# hold KEY SECONDS
hold() {
  xdotool windowfocus "$demo_win" 2>/dev/null || true
  xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"
}

shot() { import -window "$demo_win" "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
# colours FILE GEOMETRY: the number of distinct colours in that area.
colours() { convert "$1" -crop "$2" +repage -unique-colors txt:- | grep -c '^[0-9]'; }
# count_colour FILE GEOMETRY RRGGBB: the pixels of exactly that colour.
count_colour() { convert "$1" -crop "$2" +repage txt:- | grep -ci "#$3" || true; }
# The mean x (window pixels) of the white hero dot on the radar, which sits
# at the bottom right (128x96 pixels at 504,376); nothing when there is none.
hero_on_radar() {
  convert "$1" -crop 128x96+504+376 +repage txt:- |
    awk -F'[,:]' '/#FFFFFF/ { s += $1; n++ } END { if (n) printf "%d\n", 504 + s / n }'
}
# The mean y (window pixels) of the hero's dot on the radar.
hero_on_radar_y() {
  convert "$1" -crop 128x96+504+376 +repage txt:- |
    awk -F'[,:]' '/#FFFFFF/ { s += $2; n++ } END { if (n) printf "%d\n", 376 + s / n }'
}
# wait_out TEXT SECONDS: waits until the game's standard output has a line
# with TEXT (the game's stdout is line-buffered, so lines arrive at once).
wait_out() {
  local i
  for i in $(seq $(($2 * 20))); do
    grep -qF -- "$1" "$fixture/.out" && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended waiting for [$1]; stderr: $(cat "$fixture/.err")"
    sleep 0.05
  done
  fail "no [$1] within $2 s; stdout: $(cat "$fixture/.out")"
}
# reddish FILE: whether the picture is mostly red (the ground after a hit).
reddish() {
  convert "$1" -format '%[fx:mean.r > mean.g + 0.15 ? 1 : 0]' info:
}
