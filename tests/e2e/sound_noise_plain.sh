# The plain noise (snd.noise with no argument): white noise at half scale,
# mixed at volume 21 of 128; snd.noise(nil) fades it to silence over a second,
# and the game runs on silent.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/sound_lib.bash
. "$E2E_DIR/sound_lib.bash"
default_config
GAME_EXTRA=$(cat <<'LUA'
local frame = 0
function GAME:Init() if CLIENT then snd.noise() end end
function GAME:Think()
  frame = frame + 1
  if CLIENT and frame == 150 then snd.noise(nil) snd.noise(nil) end
end
LUA
)
idle_game
run_disk 7
expect_status 0
mapfile -t m < <(measure "stereo;peak 0 2.5;rms 0.1 2.5;rms 0.1 0.6;rms 2.0 2.5;drop 1 1300;last;length")
stereo=${m[0]} peak=${m[1]} level=${m[2]} early=${m[3]} late=${m[4]} fading=${m[5]} last=${m[6]} length=${m[7]}
[ "$stereo" = 0 ] || fail "left and right differ by up to $stereo"
# Uniform within +-16383.5 gives an rms of 32767 / sqrt(12); both scaled by 21 / 128.
expect_within "peak" "$peak" 2550 2688
expect_within "level" "$level" 1450 1650
expect_within "level 0.1-0.6 s" "$early" 1450 1650
expect_within "level 2.0-2.5 s" "$late" 1450 1650
# Stopped at frame 150, about three seconds in; the level falls below 85 % at
# 0.15 s into the linear fade and reaches zero 0.85 s later.
expect_within "start of the fade" "$fading" 2.5 3.8
fade=$(awk -v a="$fading" -v b="$last" 'BEGIN { print b - a }')
expect_within "fade length" "$fade" 0.65 1.05
silent=$(awk -v a="$last" -v b="$length" 'BEGIN { print b - a }')
expect_within "silence after the fade" "$silent" 1.5 5

# An error right after stopping noises ends the game while their releases are
# still due: shutdown settles them before the device closes, each once.
GAME_EXTRA=$(cat <<'LUA'
local frame = 0
function GAME:Init() if CLIENT then snd.noise(true) end end
function GAME:Think()
  frame = frame + 1
  if CLIENT and frame == 10 then
    snd.noise(nil) snd.noise(false) snd.noise(nil)
    error("stopped at frame 10")
  end
end
LUA
)
idle_game
run_headless 10
expect_status 1
case "$err" in "stack traceback:"*$'\nClient: '*"stopped at frame 10"*) ;; *) fail "stderr was [$err]" ;; esac
