# The demo saves its high scores on Windows: a round played to its end writes
# base/scores.dat, and the next start shows that round as the best score.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/demo_lib.bash
. "$E2E_DIR/demo_lib.bash"

copy_demo
start_xvfb
start_demo
press Return
xdotool keydown Right
# Walking right and zigzagging, the hero meets the sparks sooner or later.
for i in $(seq 900); do
  grep -q "game over" "$fixture/.out" && break
  case $((i % 40)) in
    0) xdotool keyup Down keydown Up ;;
    20) xdotool keyup Up keydown Down ;;
  esac
  sleep 0.1
done
xdotool keyup Up keyup Down keyup Right
score=$(sed -n 's/^game over, score \([0-9]*\),.*/\1/p' "$fixture/.out" | head -n 1)
[ -n "$score" ] || fail "no round ended; stdout: $(cat "$fixture/.out")"
sleep 0.5
press Escape
wait_demo 10
expect_status 0
[ "$(head -c 4 "$fixture/base/scores.dat")" = BMHS ] || fail "no high scores saved: $(od -c "$fixture/base/scores.dat" | head -n 3)"

start_demo
sleep 1
press Escape
wait_demo 10
expect_status 0
expect_out_has "best score $score"
echo ok
