# Odd but valid settings start the game normally: a width below 640, numbers
# far outside any key code or button index, holes in lists, Joystick settings.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
write Config.lua <<'LUA'
Render = { Resolution = { 100, 50 }, Fullscreen = false }
Wii = { Graphics = false, Data = nil }
Joystick.Buttons = { 1, 2, 3 }
Keyboard = { [1e300] = 1, [5] = 1e300, [-5] = -1, [2^40] = 3, [KEY.UP] = { 1, nil, 2 },
             [KEY.DOWN] = 0/0, [KEY.LEFT] = -1e300, [KEY.RIGHT] = 2^63, [KEY.SPACE] = 4096 }
LUA
GAME_EXTRA='function GAME:Think() if not shown then shown = true print("running") end end' idle_game
run_headless 2
expect_status 0
expect_err ""
[ "$out" = $'running\nrunning' ] || fail "stdout: [$out]"
