# An idle game runs until the desktop asks it to quit (SIGTERM): a normal end
# that runs the shutdown (the states are closed, so their finalisers run).
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='
local p = newproxy(true)
getmetatable(p).__gc = function() print((CLIENT and "client" or "server") .. " closed") end
GAME.proxy = p
function GAME:Think() if not started then started = true print("running") end end' idle_game
run_headless 2
expect_status 0
expect_err ""
[ "$out" = $'running\nrunning\nclient closed\nserver closed' ] || fail "stdout: [$out]"
