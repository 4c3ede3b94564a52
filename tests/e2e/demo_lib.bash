# shellcheck disable=SC2034,SC2154  # fixture comes from lib.sh; status, out and err are read by its expect_*
# Shared by the demo's end-to-end tests (sourced after lib.sh; not a test: the
# name does not end in .sh): a copy of demo/ in the fixture folder, the running
# game and its window, key presses, screenshots and a few pixel measures.
demo_dir=$(cd "$E2E_DIR/../../demo" && pwd)
demo_pid=
demo_win=
dot_x="" dot_y=""   # the hero on the radar, as hero_dot saw it last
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
# hero_dot: sets $dot_x and $dot_y to the white dot of the hero on the radar
# (which sits at the bottom right, 128x96 window pixels at 504,376) now: its
# mean, in window pixels, from a new picture. The dot is 2x2 radar pixels,
# 16 in the window; a picture without exactly that much white (the white
# flash of a hit covers the radar) is taken again.
hero_dot() {
  local xy
  for _ in $(seq 20); do
    shot "$fixture/.dot.png"
    xy=$(convert "$fixture/.dot.png" -crop 128x96+504+376 +repage txt:- |
      awk -F'[,:]' '/#FFFFFF/ { x += $1; y += $2; n++ }
        END { if (n == 16) printf "%d %d\n", 504 + x / n, 376 + y / n }')
    [ -n "$xy" ] && { read -r dot_x dot_y <<<"$xy"; return 0; }
    sleep 0.05
  done
  fail "no hero dot on the radar"
}
# tap KEY SECONDS: a short press, in one xdotool run so that no process start
# stretches it.
tap() {
  xdotool windowfocus "$demo_win" 2>/dev/null || true
  xdotool keydown "$1" sleep "$2" keyup "$1"
}
# How far a held key moves the hero depends on when the game reads the key
# events, which a loaded machine delays; so the hero is walked to a place in
# short steps, looking at the radar after each.
# hero_to_x LOW HIGH: taps Right or Left until the dot's x is in LOW..HIGH.
hero_to_x() {
  for _ in $(seq 40); do
    hero_dot
    if [ "$dot_x" -lt "$1" ]; then tap Right 0.1
    elif [ "$dot_x" -gt "$2" ]; then tap Left 0.1
    else return 0
    fi
  done
  fail "could not walk the hero to radar x $1..$2 (it is at $dot_x)"
}
# hero_down_to Y: taps Down until the dot's y is Y or more (40 taps at most).
hero_down_to() {
  for _ in $(seq 40); do
    hero_dot
    [ "$dot_y" -ge "$1" ] && return 0
    tap Down 0.2
  done
}
# burst PREFIX COUNT: COUNT pictures PREFIX01.xwd... about 50 ms apart, taken
# with xwd, which starts far faster than import: a moment of half a second
# shows in several of them even on a loaded machine.
burst() {
  local i
  for i in $(seq -w "$2"); do
    xwd -id "$demo_win" -silent >"$1$i.xwd"
    sleep 0.04
  done
}
# wait_out TEXT SECONDS [COUNT]: waits until the game's standard output has
# COUNT (default 1) lines with TEXT (the game's stdout is line-buffered, so
# lines arrive at once).
wait_out() {
  local i count=${3:-1} what="[$1]"
  [ "$count" -eq 1 ] || what="$count lines [$1]"
  for i in $(seq $(($2 * 20))); do
    [ "$(grep -cF -- "$1" "$fixture/.out")" -ge "$count" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended waiting for $what; stderr: $(cat "$fixture/.err")"
    sleep 0.05
  done
  fail "no $what within $2 s; stdout: $(cat "$fixture/.out")"
}
# reddish FILE...: whether each picture is mostly red (the ground after a
# hit): a line of 1 or 0 for each, in order, from one run of convert.
reddish() {
  convert "$@" -format '%[fx:mean.r > mean.g + 0.15 ? 1 : 0]\n' info:
}
