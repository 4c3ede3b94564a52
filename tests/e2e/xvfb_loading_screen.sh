# While the game's Init runs, the window shows the loading screen: the screen
# in the colour of palette entry 0 and the "Loading" image from data/ enlarged
# 2x in the middle, its black pixels (the colour key) showing that colour too.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
start_xvfb 1600x1200x24
game_pid=
# The game is killed outright: busy in Init it handles no quit request, and it
# must not outlive this display (another test may get the same number).
stop_game() {
  [ -n "$game_pid" ] || return 0
  kill -KILL "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}
trap 'stop_game; cleanup' EXIT

# 100x50: stripes of entries 0, 1 (black, transparent) and 2, 3.
perl -e 'print "100 50\n102030 000000 ff8000 40c0ff\n";
  for my $y (0 .. 49) { print join("", map { (int($_ / 10) + int($y / 10)) % 4 } 0 .. 99), "\n" }' \
  | perl "$E2E_DIR/bmp8.pl" "$fixture/data/Loading.bmp"
default_config
write data/init.lua <<'LUA'
GAME = { Title = "Waiting" }
function GAME:Init()
  if CLIENT then for i = 1, 8e8 do end end  -- a few seconds
end
function GAME:Think() end
function GAME:Draw(screen) end
function GAME:NetRecv() end
LUA

(cd "$fixture" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
game_pid=$!
id=$(wait_window Waiting) || fail "no window; stderr: $(cat "$fixture/.err")"
import -window "$id" -depth 8 "rgb:$fixture/shot.rgb"
perl -e 'my @pal = ("102030", "102030", "ff8000", "40c0ff"); binmode STDOUT;
  for my $y (0 .. 479) { for my $x (0 .. 639) {
    my ($ix, $iy) = (int(($x - 220) / 2), int(($y - 190) / 2));
    my $c = ($x >= 220 && $x < 420 && $y >= 190 && $y < 290) ? $pal[(int($ix / 10) + int($iy / 10)) % 4] : $pal[0];
    print pack("H6", $c) } }' >"$fixture/want.rgb"
cmp -s "$fixture/shot.rgb" "$fixture/want.rgb" || fail "the loading screen differs ($(cmp "$fixture/shot.rgb" "$fixture/want.rgb" 2>&1))"
