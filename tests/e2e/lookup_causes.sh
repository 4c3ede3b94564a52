# When a file cannot be opened the message says why: out of file descriptors,
# or unreadable, is not reported as a missing file.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
printf '2 2\nff0000 00ff00\n01\n10\n' | perl "$E2E_DIR/bmp8.pl" "$fixture/data/Hero.bmp"
echo 'return 1' >"$fixture/data/lib.lua"
echo x >"$fixture/data/x.dat"

# The script holds every descriptor it can get, then asks for more.
for call in 'pbm.load("Hero")' 'include("lib.lua")' 'snd.music("tune")'; do
  GAME_EXTRA=$(cat <<LUA
if CLIENT then
  held = {}
  repeat local f = io.open("x.dat", IO.READ) held[#held + 1] = f until f:tell() == nil
  $call
end
LUA
) idle_game
  (ulimit -n 256 && run_headless 10 && echo "$status" >"$fixture/.status")
  status=$(cat "$fixture/.status")
  err=$(cat "$fixture/.err")
  expect_status 1
  case "$err" in
    *"Too many open files"*) ;;
    *) fail "$call without descriptors: stderr was [$err]" ;;
  esac
done

# An unreadable init.lua, for a player who is not the superuser.
reset_fixture
default_config
idle_game
chmod 755 "$fixture"
chmod 000 "$fixture/data/init.lua"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_player() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
elif [ "$(id -u)" -ne 0 ]; then
  as_player() { "$@"; }
else
  echo "SKIP: the unreadable init.lua (no way to run as another user)"
  exit 0
fi
# A checkout inside a private folder (mktemp -d makes one) keeps the other
# user from the executable itself.
if ! as_player test -x "$BRINDLEMARK"; then
  echo "SKIP: the unreadable init.lua (the other user cannot run $BRINDLEMARK)"
  exit 0
fi
set +e
(cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' HOME=/tmp \
  as_player timeout -k 5 10 "$BRINDLEMARK" >/dev/null 2>"$fixture/.err")
status=$?
set -e
err=$(cat "$fixture/.err")
expect_status 1
expect_err "cannot open data/init.lua: Permission denied"
