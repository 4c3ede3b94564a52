# The demo game as a player meets it: it starts and draws its title (with the
# best score read from base/), a key press starts the level, holding a
# direction moves the hero (its dot on the radar moves), and Escape ends the
# run with status 0. The demo runs from a copy, so nothing is written into
# the repo.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/demo_lib.bash
. "$E2E_DIR/demo_lib.bash"

copy_demo
printf 'BMHI\000\000\000\052' >"$fixture/base/best.dat"   # a best score of 42
start_xvfb
start_demo
shots=$fixture/.shots
mkdir -p "$shots"

sleep 1.5
shot "$shots/title.png"
# The logo is drawn in a sweep of colours, the text below it in white.
logo=$(colours "$shots/title.png" 404x50+118+88)
[ "$logo" -ge 12 ] || fail "title logo shows $logo colours"
[ "$(count_colour "$shots/title.png" 640x480+0+0 FFFFFF)" -ge 500 ] || fail "no title text"

press Return
wait_out "round started" 5
sleep 0.2
shot "$shots/level.png"
same "$shots/title.png" "$shots/level.png" && fail "Return did not change the picture"
hero_dot
x0=$dot_x

hold Right 1.2
sleep 0.2
hero_dot
x1=$dot_x
# 1.2 s at 2 units a frame is about 120 units: about 23 screen pixels on the radar.
moved=$((x1 - x0))
[ "$moved" -ge 12 ] && [ "$moved" -le 40 ] || fail "the hero's dot moved $moved pixels (from $x0 to $x1)"

press Escape
wait_demo 10
expect_status 0
expect_err ""
expect_out_has "best score 42"
