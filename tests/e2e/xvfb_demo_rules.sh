# The demo's rules, driven with keys: water blocks the hero (holding Down
# into the pond moves it no further, elsewhere it does), the sparks hunt a
# hero that stands still until one hits, a hit is felt (the world stands
# still and the ground turns red for a moment, then play goes on), the round
# gets harder (a new level with one more spark after ten seconds), and the
# score enters the high-score table in base/scores.dat, kept in order.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/demo_lib.bash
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

# The hero starts at the top left corner of a ground tile (radar x 569),
# whose pond lies below and to the right of it, 17 to 52 units into the tile.
# At radar x 573..575 the hero stands 20 to 38 units into it, both its feet
# (4 and 11 units into the sprite) above the pond: Down runs into the water.
hero_to_x 573 575
y0=$dot_y
hold Down 1.2
sleep 0.1
hero_dot
y1=$dot_y
[ $((y1 - y0)) -le 4 ] || fail "the water did not stop the hero (radar y $y0 -> $y1)"
# Away from the pond the same key moves it: at radar x 565..567 (4 to 22
# units left of the tile's edge) no pond lies below its feet.
hero_to_x 565 567
hero_down_to $((y1 + 8))
y2=$dot_y
[ $((y2 - y1)) -ge 8 ] || fail "the hero did not move down on dry land (radar y $y1 -> $y2)"

# Standing still, the hunting sparks reach the hero: the next hit (a spark
# may have caught it while it walked) is felt. The world stands still for a
# moment, in red: two of the pictures from just after it are red and alike.
hits=$(grep -c "^hit:" "$fixture/.out" || true)
wait_out "hit: " 25 $((hits + 1))
burst "$shots/hit" 20
sleep 0.5
shot "$shots/after.png"
pictures=("$shots"/hit*.xwd)
mapfile -t redness < <(reddish "${pictures[@]}")
red=()
for i in "${!pictures[@]}"; do [ "${redness[i]}" = 1 ] && red+=("${pictures[i]}"); done
[ ${#red[@]} -ge 2 ] || fail "the hit did not turn the ground red (${#red[@]} red pictures)"
same "${red[0]}" "${red[1]}" || fail "the world did not stand still after the hit"
[ "$(reddish "$shots/after.png")" = 0 ] || fail "the ground stayed red"

# Ten seconds of play make a new level with one more spark.
wait_out "level 2: 6 sparks" 20
first=$(awk '/level 2: 6 sparks/ { print "level"; exit } /game over/ { print "over"; exit }' "$fixture/.out")
[ "$first" = level ] || fail "the round ended before level 2"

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
