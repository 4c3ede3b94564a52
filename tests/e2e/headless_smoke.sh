# A game without GAME runs until the timeout stops it, and Config.lua is required.
. "$E2E_DIR/lib.sh"
run_headless 5
expect_status 1
grep -q "Config.lua" <<<"$err" || fail "no Config.lua: stderr [$err]"
