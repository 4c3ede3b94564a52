# Every script of the demo compiles: bmluac -p checks them as a game
# developer would before running the game.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
: "${BMLUAC:?set by CTest}"
demo_dir=$(cd "$E2E_DIR/../../demo" && pwd)
for f in "$demo_dir"/Config.lua "$demo_dir"/data/*.lua; do
  "$BMLUAC" -p "$f" 2>"$fixture/.err" || fail "$(cat "$fixture/.err")"
done
