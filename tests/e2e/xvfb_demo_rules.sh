# The demo's rules, driven with keys: water blocks the hero (holding Down
# into the pond moves it no further, elsewhere it does), the sparks hunt a
# hero that stands still until one hits, a hit is felt (the world stands
# still and the ground turns red for a moment, then play goes on), the round
# gets harder (a new level with one more spark after ten seconds), and the
# score enters the high-score table in base/scores.dat, kept in order.
. "$E2E_DIR/lib.sh"
. "$E2E_DIR/demo_lib.bash"

copy_demo
# A table of two entries: 100 points at level 5, 3 points at level 1.
printf 'BMHS\002\000\000\000\144\005\000\000\000\003\001' >"$fixture/base/scores.dat"
start_xvfb
start_demo
shots=$fixture/.shots
mkdir -p "$shots"
wait_out "best score 100" 5
sleep 1
press Return
wait_out "round started" 5
sleep 0.3

# The hero starts at the top left corner of a ground tile, whose pond lies
# below and to the right of it: a step right, then down into the water.
hold Right 0.25
sleep 0.1
shot "$shots/shore.png"
y0=$(hero_on_radar_y "$shots/shore.png")
hold Down 1.2
sleep 0.1
shot "$shots/water.png"
y1=$(hero_on_radar_y "$shots/water.png")
[ -n "$y0" ] && [ -n "$y1" ] || fail "no hero dot on the radar"
[ $((y1 - y0)) -le 4 ] || fail "the water did not stop the hero (radar y $y0 -> $y1)"
# Away from the pond the same keys move it.
hold Left 1
hold Down 0.8
sleep 0.1
shot "$shots/dry.png"
y2=$(hero_on_radar_y "$shots/dry.png")
[ $((y2 - y1)) -ge 8 ] || fail "the hero did not move down on dry land (radar y $y1 -> $y2)"

# Standing still, the hunting sparks reach the hero.
wait_out "hit: 2 lives left" 25
# The world stands still for a moment, in red: two of these pictures are red
# and alike.
for i in 1 2 3 4 5 6; do shot "$shots/hit$i.png"; done
red=()
for i in 1 2 3 4 5 6; do [ "$(reddish "$shots/hit$i.png")" = 1 ] && red+=("$shots/hit$i.png"); done
[ ${#red[@]} -ge 2 ] || fail "the hit did not turn the ground red (${#red[@]} red pictures)"
same "${red[0]}" "${red[1]}" || fail "the world did not stand still after the hit"
# ... and then goes on.
sleep 1
shot "$shots/after.png"
[ "$(reddish "$shots/after.png")" = 0 ] || fail "the ground stayed red"

# Ten seconds of play make a new level with one more spark.
wait_out "level 2: 6 sparks" 20
grep -q "game over" "$fixture/.out" && fail "the round ended before level 2"

# The round ends; its score goes between the two in the table.
wait_out "game over" 90
wait_out "high scores:" 5
line=$(grep "high scores:" "$fixture/.out")
score=$(grep -o 'game over, score [0-9]*' "$fixture/.out" | grep -o '[0-9]*$')
level=$(grep -o 'game over, score [0-9]*, level [0-9]*' "$fixture/.out" | grep -o '[0-9]*$')
[ "$score" -gt 3 ] && [ "$score" -lt 100 ] || fail "unexpected score $score"
[ "$line" = "high scores: 100 (level 5), $score (level $level), 3 (level 1)" ] || fail "table: [$line]"
expected=$(printf 'BMHS\003\000\000\000\144\005' | od -An -tx1)
got=$(head -c 10 "$fixture/base/scores.dat" | od -An -tx1)
[ "$got" = "$expected" ] || fail "scores.dat starts [$got]"
[ "$(stat -c %s "$fixture/base/scores.dat")" -eq 20 ] || fail "scores.dat is not 3 entries long"

press Escape
wait_demo 10
expect_status 0
expect_err ""
