# A full disk: every failed write is reported (the method returns nothing),
# close reports the failed save, the old file stays and no temporary is left.
# base/ is a small filesystem of the test's own.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
mkdir -p "$fixture/base"
if ! mount -t tmpfs -o size=256k bm-full-disk "$fixture/base" 2>/dev/null; then
  echo "SKIP: cannot mount a small filesystem here (needs root and the right to mount)"
  exit 0
fi
trap 'umount "$fixture/base"; cleanup' EXIT
default_config
printf 'old save' >"$fixture/base/save.dat"
printf '2 2\nff0000 00ff00\n01\n10\n' | perl "$E2E_DIR/bmp8.pl" "$fixture/base/shot.bmp"
cp "$fixture/base/shot.bmp" "$fixture/shot.bmp.orig"
GAME_EXTRA=$(cat <<'LUA'
if CLIENT then
  local block = string.rep("x", 1024)
  local f = io.open("save.dat", IO.WRITE)
  local puts = 0
  while puts < 1000 and f:putstr(block) do puts = puts + 1 end
  assert(puts < 1000, "the disk never filled")
  assert(f:putnum(1, 1) == nil, "a failed save stays failed")
  print("save close: " .. tostring((f:close())))

  -- Fill the disk with a save held open, then write an image.
  local filler = io.open("filler.dat", IO.WRITE)
  while filler:putstr(block) do end
  print("image save: " .. tostring((pbm.create(64, 64):save("shot.bmp"))))
  print("filler close: " .. tostring((filler:close())))

  local small = io.open("small.dat", IO.WRITE)
  assert(small:putstr("fits"))
  print("small close: " .. tostring((small:close())))
end
LUA
) idle_game
run_headless 5
expect_status 0
expect_out_has "save close: nil"
expect_out_has "image save: nil"
expect_out_has "filler close: nil"
expect_out_has "small close: true"
[ "$(cat "$fixture/base/save.dat")" = "old save" ] || fail "the old save was lost"
cmp -s "$fixture/base/shot.bmp" "$fixture/shot.bmp.orig" || fail "the old image was lost"
[ "$(cat "$fixture/base/small.dat")" = fits ] || fail "a save that fits was not written"
[ ! -e "$fixture/base/filler.dat" ] || fail "a failed save was put in place"
[ -z "$(find "$fixture/base" -name '*%new*')" ] || fail "temporary files were left: $(ls -a "$fixture/base")"
