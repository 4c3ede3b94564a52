# A fixture game draws a known picture (tiles from an off-screen destination,
# a colour-keyed image, a clipped corner); a screenshot of the window equals
# the picture computed here, at scale 1 (640x480) and at scale 2 (1280x960,
# each pixel a 2x2 block). The window carries an icon with a mask.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
start_xvfb 1600x1200x24
game_pid=
stop_game() {
  [ -n "$game_pid" ] || return 0
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}
trap 'stop_game; cleanup' EXIT

printf '4 3\n000000 ffff00 00ffff\n0120\n1001\n2222\n' | perl "$E2E_DIR/bmp8.pl" "$fixture/data/sprite.bmp"
write data/init.lua <<'LUA'
GAME = { Title = "Pixels" }
function GAME:Init()
  if not CLIENT then return end
  img = pbm.create(4, 2)  -- 8x4 pixels
  img:setColorIndex(0, 0xFFFFFF) img:setColorIndex(1, 0xFF0000)
  img:setColorIndex(2, 0x00FF00) img:setColorIndex(3, 0x0000FF)
  local m = img:getPixels()
  for y = 0, 1 do for x = 0, 3 do m:setColorIndex(x, y, (x + y) % 4) end end
  m:finish()
  sprite = pbm.load("sprite")
end
function GAME:Think() end
function GAME:Draw(screen)
  screen.clear(0x203040)
  screen.draw(img, {1, 0, 50, 20}, {-3, 10})
  screen.draw(img, nil, {100, 100})
  screen.draw(sprite, nil, {150, 150})
  screen.draw(img, {0, 0, 20, 10}, {310, 235})
end
function GAME:NetRecv() end
LUA

# expected SCALE > FILE: the picture as raw RGB.
expected() {
  perl -e '
    my $k = shift;
    my ($W, $H) = (640, 480);
    my @s = ((0x20, 0x30, 0x40)) x ($W * $H);
    my @pal = ([255,255,255], [255,0,0], [0,255,0], [0,0,255]);
    sub img { my ($x, $y) = @_; $pal[(($x >> 1) + ($y >> 1)) % 4] }
    sub put { my ($x, $y, $c) = @_; return if $x < 0 || $y < 0 || $x >= $W || $y >= $H; @s[3 * ($y * $W + $x) .. 3 * ($y * $W + $x) + 2] = @$c }
    # tiles: source (sx, sy), size, destination
    sub tiles { my ($sx, $sy, $w, $h, $dx, $dy) = @_;
      for my $y (0 .. $h - 1) { for my $x (0 .. $w - 1) { put($dx + $x, $dy + $y, img(($sx + $x) % 8, ($sy + $y) % 4)) } } }
    tiles(2, 0, 100, 40, -6, 20);
    tiles(0, 0, 8, 4, 200, 200);
    my @sprite = ("0120", "1001", "2222");
    my @spal = (undef, [255,255,0], [0,255,255]);
    for my $y (0 .. 5) { for my $x (0 .. 7) { my $i = substr($sprite[$y >> 1], $x >> 1, 1); put(300 + $x, 300 + $y, $spal[$i]) if $i } }
    tiles(0, 0, 40, 20, 620, 470);
    binmode STDOUT;
    for my $y (0 .. $H * $k - 1) {
      my $row = "";
      for my $x (0 .. $W - 1) { my $o = 3 * (int($y / $k) * $W + $x); $row .= pack("C3", @s[$o .. $o + 2]) x $k }
      print $row;
    }' "$1"
}

# compare A B WIDTH: the first differing pixel, if any.
compare() {
  cmp -s "$1" "$2" && return 0
  perl -e 'local $/; open my $a, "<:raw", $ARGV[0]; open my $b, "<:raw", $ARGV[1]; my ($x, $y) = (<$a>, <$b>);
    length($x) == length($y) or die "sizes differ: " . length($x) . " and " . length($y) . "\n";
    for (my $i = 0; $i < length $x; $i += 3) { next if substr($x, $i, 3) eq substr($y, $i, 3);
      my $p = $i / 3; printf STDERR "first difference at %d,%d: %s, expected %s\n", $p % $ARGV[2], int($p / $ARGV[2]),
        unpack("H6", substr($x, $i, 3)), unpack("H6", substr($y, $i, 3)); last }' "$1" "$2" "$3"
  return 1
}

for scale in 1 2; do
  write Config.lua <<LUA
Render = { Resolution = { $((640 * scale)), $((480 * scale)) } }
LUA
  (cd "$fixture" && SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
  game_pid=$!
  id=$(wait_window Pixels) || fail "no window at scale $scale; stderr: $(cat "$fixture/.err")"
  sleep 1.5  # the first drawn frame follows the start-up's late frames
  read -r w h < <(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  [ "$w" = $((640 * scale)) ] && [ "$h" = $((480 * scale)) ] || fail "window is ${w}x$h at scale $scale"
  xprop -id "$id" WM_HINTS | grep -q "bitmap id # to use for icon" || fail "the window has no icon"
  xprop -id "$id" WM_HINTS | grep -q "bitmap id # of mask for icon" || fail "the icon has no mask"
  import -window "$id" -depth 8 "rgb:$fixture/shot.rgb"
  expected "$scale" >"$fixture/want.rgb"
  compare "$fixture/shot.rgb" "$fixture/want.rgb" $((640 * scale)) || fail "the screen differs at scale $scale"
  stop_game
done
