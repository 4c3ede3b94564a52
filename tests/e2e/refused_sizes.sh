# Sizes SDL 1.2 cannot hold (its pitch is 16 bits, its pixel count an int)
# end the game with a clear message before anything uses such a surface: a
# Render.Resolution too wide for a screen, and BMP files whose header asks
# for absurd, negative or oversized dimensions.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

for width in 16640 26880 1000000; do
  reset_fixture
  write Config.lua <<<"Render = { Resolution = { $width } }"
  idle_game
  run_headless 10
  expect_status 1
  case "$err" in
    "Render.Resolution asks for a "*", larger than SDL can make (at most 16000x12000)") ;;
    *) fail "Resolution $width: stderr [$err]" ;;
  esac
done
# The widest that can be made still runs. Its first frames can take seconds
# on a slow host (the screen alone is over 700 MB), so the quit signal waits
# for the first Think instead of a fixed time.
reset_fixture
write Config.lua <<<"Render = { Resolution = { 16000 } }"
GAME_EXTRA='function GAME:Think() if CLIENT then print("running") end end' idle_game
SDL_VIDEODRIVER=dummy DISPLAY='' start_game
for _ in $(seq 600); do
  grep -q running "$fixture/.out" 2>/dev/null && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$game_pid" 2>/dev/null || true
wait_game 10 "the 16000-wide game"
expect_out_has running
expect_status 0

# bmp_header FILE WIDTH HEIGHT BITS: an uncompressed BMP header with a grey
# palette and a few rows of pixel data, however many the header asks for.
bmp_header() {
  perl -e 'my ($w, $h, $bits) = @ARGV;
    my $colours = $bits <= 8 ? 2 ** $bits : 0;
    my $offset = 54 + 4 * $colours;
    print "BM", pack("VvvV", $offset + 4096, 0, 0, $offset);
    print pack("VllvvVVllVV", 40, $w, $h, 1, $bits, 0, 4096, 0, 0, $colours, 0);
    print pack("C4", $_, $_, $_, 0) for 0 .. $colours - 1;
    print "\x11" x 4096;' -- "$2" "$3" "$4" >"$fixture/$1"
}

for c in "-2147483648 2 8" "-2147483648 -2147483648 8" "2 -2147483648 8" "0 4 8" "4 0 8" \
         "70000 2 8" "16384 2 32" "65535 65535 8"; do
  set -- $c
  reset_fixture
  default_config
  bmp_header data/Odd.bmp "$1" "$2" "$3"
  GAME_EXTRA='if CLIENT then function GAME:Init() pbm.load("Odd") end end' idle_game
  run_headless 10
  [ "$status" -eq 1 ] || fail "BMP $c: status $status; stderr [$err]"
  case "$err" in
    *"Could not load image 'Odd' (data/Odd.bmp): "*) ;;
    *) fail "BMP $c: stderr [$err]" ;;
  esac
done

# A loading image with such a header is refused the same way.
reset_fixture
default_config
idle_game
bmp_header data/Loading.bmp 2 -2147483648 8
run_headless 10
expect_status 1
case "$err" in "Could not load image 'Loading' (data/Loading.bmp): "*) ;; *) fail "Loading: stderr [$err]" ;; esac
