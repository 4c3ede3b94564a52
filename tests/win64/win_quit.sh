# On Windows a desktop asks the game to quit through its window (WM_CLOSE, as
# taskkill without /F sends it), not with a signal: a normal end with status 0
# that runs the shutdown, so both states' finalisers print.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='
local p = newproxy(true)
getmetatable(p).__gc = function() print((CLIENT and "client" or "server") .. " closed") end
GAME.proxy = p
function GAME:Think() if not started then started = true print("running") end end' idle_game
start_xvfb
start_game
wait_window Fixture >/dev/null || fail "no game window; stderr: $(cat "$fixture/.err")"
sleep 0.5
"$WIN64_DIR/wine.sh" taskkill /IM "$(basename "$BRINDLEMARK_EXE")" >/dev/null
# Without a window manager Wine waits 2 s for the window to close.
wait_game 10 "the game asked to quit"
expect_status 0
expect_err ""
[ "$out" = $'running\nrunning\nclient closed\nserver closed' ] || fail "stdout: [$out]"
echo ok
