# A game made by tools/new-game.sh runs at once: its window shows the text of
# the printer (white ink on the top bar) and the player's square, which moves
# when the server answers the client's buttons; Escape ends it normally.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
game="$fixture/game"
BMLUA=$BMLUA BRINDLEMARK=$BRINDLEMARK "$E2E_DIR/../../tools/new-game.sh" "$game" >/dev/null
# A second run refuses to write over it.
if BMLUA=$BMLUA BRINDLEMARK=$BRINDLEMARK "$E2E_DIR/../../tools/new-game.sh" "$game" 2>/dev/null; then
  fail "new-game.sh wrote over an existing game"
fi

start_xvfb 1600x1200x24
(cd "$game" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
game_pid=$!
win=$(wait_window "New Game") || fail "no window captioned New Game; stderr: $(cat "$fixture/.err")"
sleep 1
xdotool windowfocus --sync "$win"

# count FILE GEOMETRY RRGGBB: pixels of exactly that colour in the area.
count() { convert "$1" -crop "$2" +repage txt:- | grep -ci "#$3" || true; }
# square_x FILE: the mean x of the red square's pixels.
square_x() { convert "$1" txt:- | awk -F'[,:]' '/#E04040/ { s += $1; n++ } END { if (n) printf "%d\n", s / n }'; }

import -window "$win" "$fixture/a.png"
[ "$(identify -format %wx%h "$fixture/a.png")" = 1280x960 ] || fail "window is not 1280x960"
# "HELLO FROM YOUR NEW GAME" at units (8, 8): 24 letters of 6x8 units, 4
# pixels a unit; white ink and the dark shadow on the bar's colour.
white=$(count "$fixture/a.png" 600x40+28+28 FFFFFF)
[ "$white" -gt 2000 ] || fail "no text on the top bar ($white white pixels)"
[ "$(count "$fixture/a.png" 600x40+28+28 181828)" -gt 1000 ] || fail "the text has no shadow"
[ "$(count "$fixture/a.png" 1280x4+0+80 102038)" -eq 5120 ] || fail "the bar is not a solid rectangle"
# The bottom line in the printer's yellow.
[ "$(count "$fixture/a.png" 1280x40+0+908 F0D070)" -gt 500 ] || fail "no yellow text at the bottom"
x0=$(square_x "$fixture/a.png")
[ -n "$x0" ] || fail "no red square"

xdotool keydown Right
sleep 0.6
xdotool keyup Right
sleep 0.3
import -window "$win" "$fixture/b.png"
x1=$(square_x "$fixture/b.png")
[ -n "$x1" ] && [ "$x1" -gt $((x0 + 40)) ] || fail "the square did not move right ($x0 -> ${x1:-none})"

xdotool key Escape
wait_game 10 "the new game after Escape"
expect_status 0
expect_err ""
expect_out_has "Started."
