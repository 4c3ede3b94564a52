# shellcheck disable=SC2034,SC2154  # fixture comes from lib.sh; status, out and err are read by its expect_*
# Shared by the sound tests (sourced after lib.sh): runs of the game with SDL's
# disk audio driver, which writes the mixed output (22050 Hz, signed 16-bit,
# stereo, as the runtime opens it) to a file, and measurements of that file.
audio="$fixture/.audio.raw"

# run_disk SECONDS: runs the game that long, then ends it with SIGTERM (which
# SDL turns into a quit event, so shutdown runs as on a normal end). Sets
# $status, $out and $err. The driver's write delay of 26 ms per 576-frame chunk
# keeps the output close to real time.
run_disk() {
  set +e
  (cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
    SDL_DISKAUDIODELAY=26 DISPLAY='' timeout --preserve-status "$1" "$BRINDLEMARK" \
    >"$fixture/.out" 2>"$fixture/.err")
  status=$?
  set -e
  out=$(cat "$fixture/.out")
  err=$(cat "$fixture/.err")
}

# measure "Q1;Q2;...": the values of the queries of sound_analysis.awk, one a
# line, in order (times in seconds from the onset of sound).
measure() {
  [ -s "$audio" ] || fail "no audio was written; stderr: $err"
  od -An -v -t d2 -w4 "$audio" | awk -f "$E2E_DIR/sound_analysis.awk" -v queries="$1" | awk '{ print $2 }'
}

# expect_within WHAT VALUE LOW HIGH
expect_within() {
  awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v >= lo && v <= hi) }' \
    || fail "$1 was $2, expected $3 to $4"
}
