# Real key presses reach `input` through the bindings of Config.lua, and
# Escape ends the run normally.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='
local names = {}
for name, index in pairs(BTN or {}) do names[index] = name end
local function bits(mask)
  local out = {}
  for b = 0, 15 do if math.floor(mask / 2 ^ b) % 2 == 1 then out[#out + 1] = names[b] end end
  return table.concat(out, "+")
end
function GAME:Think()
  if SERVER then return end
  if input.btn_start ~= 0 then print("start " .. bits(input.btn_start) .. " held " .. bits(input.buttons)) end
  if input.btn_end ~= 0 then
    for b = 0, 15 do
      if math.floor(input.btn_end / 2 ^ b) % 2 == 1 then print("end " .. names[b] .. " after " .. input.btn_time[b]) end
    end
  end
end' idle_game
start_xvfb
start_game
win=$(wait_window Fixture) || fail "no game window"
# The caption is set before the video mode is set again; let that settle
# before giving the window the focus.
sleep 1
xdotool windowfocus --sync "$win" mousemove --window "$win" 100 100
sleep 0.3
xdotool keydown Up
sleep 0.4
xdotool keyup Up
sleep 0.2
for step in "keydown w" "keydown space" "keyup space" "keyup w"; do
  xdotool $step
  sleep 0.2
done
xdotool key F1
sleep 0.2
xdotool key Escape
wait_game 10 "Escape"
expect_status 0
expect_err ""
expected_shape=$'start UP held UP\nend UP after N\nstart UP held UP\nstart JUMP held UP+JUMP\nend JUMP after N\nend UP after N'
shape=$(sed -E 's/after [0-9]+/after N/' <<<"$out")
[ "$shape" = "$expected_shape" ] || fail "stdout: [$out]"
# About 0.4 s held at 50 frames a second.
up=$(sed -n 2p <<<"$out" | grep -oE '[0-9]+$')
[ "$up" -ge 10 ] && [ "$up" -le 40 ] || fail "UP held for $up frames: [$out]"
