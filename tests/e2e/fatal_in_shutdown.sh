# A fatal error while the states close (a finaliser that includes a missing
# file) is reported, the closing goes on (both states, so the files the
# scripts hold open are written out) and the process ends with status 1.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA=$(cat <<'LUA'
kept = io.open(CLIENT and "client.txt" or "server.txt", IO.WRITE)
kept:putstr("saved")
if CLIENT then
  guard = newproxy(true)
  getmetatable(guard).__gc = function() include("missing.lua") end
end
LUA
)
idle_game
run_headless 2
expect_status 1
case "$err" in "data/init.lua:10: cannot open missing.lua"*) ;; *) fail "stderr was [$err]" ;; esac
for f in client server; do
  [ "$(cat "$fixture/base/$f.txt" 2>/dev/null)" = saved ] || fail "the $f's open file was not written out"
done
