# Noise storms: many snd.noise starts and stops in every frame, so that many
# stopped noises are fading and due at once, while the game runs on and when
# it ends with them still fading. Each is released once (the sanitizer build
# sees a second release or a use after it), and nothing waits at the end.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA=$(cat <<'LUA'
local frame = 0
function GAME:Think()
  frame = frame + 1
  if CLIENT then
    for i = 1, 5 do snd.noise(i % 2 == 0) snd.noise(nil) end
    if frame == 150 then snd.noise(true) error("storm over", 0) end
  end
end
LUA
)
idle_game
run_headless 60
expect_status 1
expect_err "Client: storm over"

# Ended by a quit while the last noises are still fading.
GAME_EXTRA=$(cat <<'LUA'
function GAME:Think()
  if CLIENT then for i = 1, 5 do snd.noise(true) snd.noise(nil) end end
end
LUA
)
idle_game
run_headless 4
expect_status 0
expect_err ""
