# A minute of play with buttons held: the demo's resident memory stays flat
# (within 5 % between the 10th and the 60th second) and nothing is logged on
# standard error. Return is tapped now and then, so rounds keep starting
# again after each game over (music reloads, noises start and fade).
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/demo_lib.bash
. "$E2E_DIR/demo_lib.bash"

copy_demo
start_xvfb
start_demo
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status"; }

press Return
xdotool keydown Right
start=$SECONDS
rss10=
while [ $((SECONDS - start)) -lt 60 ]; do
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended early; stderr: $(cat "$fixture/.err")"
  elapsed=$((SECONDS - start))
  [ -z "$rss10" ] && [ "$elapsed" -ge 10 ] && rss10=$(rss)
  # Right stays held; up and down (and Space, which runs) change every few
  # seconds, and Return starts a new round after each game over.
  case $((elapsed % 6)) in
    0) xdotool keyup Down keydown Up ;;
    2) xdotool keyup Up keydown space ;;
    3) xdotool keyup space keydown Down; press Return ;;
  esac
  sleep 1
done
rss60=$(rss)
xdotool keyup Up keyup Down keyup Right
press Escape
wait_demo 10
expect_status 0
expect_err ""
echo "VmRSS at 10 s: $rss10 kB, at 60 s: $rss60 kB; $(grep -c 'round started' <<<"$out") rounds"
# Within 5 %: |rss60 - rss10| * 100 <= 5 * rss10. (Not under the sanitizer,
# whose quarantine keeps freed memory on purpose.)
diff=$((rss60 > rss10 ? rss60 - rss10 : rss10 - rss60))
[ -n "${BM_SANITIZED:-}" ] || [ $((diff * 100)) -le $((5 * rss10)) ] || fail "memory grew from $rss10 kB to $rss60 kB"
