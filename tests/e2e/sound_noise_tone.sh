# The tone noise: its three steps at about 88, 70 and 117 Hz in their time
# ranges, repeating every five seconds, equal on both channels; starting it
# again while it plays, with either variant, changes nothing.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/sound_lib.bash
. "$E2E_DIR/sound_lib.bash"
default_config
GAME_EXTRA=$(cat <<'LUA'
local frame = 0
function GAME:Init() if CLIENT then snd.noise(true) end end
function GAME:Think()
  frame = frame + 1
  if CLIENT and frame == 40 then snd.noise(false) snd.noise(true) snd.noise() end
end
LUA
)
idle_game
run_disk 8
expect_status 0
mapfile -t m < <(measure "stereo;peak 0 6.5;freq 0.1 1.9 50 150;freq 2.1 2.9 50 150;freq 3.1 4.9 50 150;\
freq 5.1 6.9 50 150;rms 0.1 1.9;rms 3.1 4.9")
stereo=${m[0]} peak=${m[1]} f1=${m[2]} f2=${m[3]} f3=${m[4]} f4=${m[5]} level1=${m[6]} level2=${m[7]}
[ "$stereo" = 0 ] || fail "left and right differ by up to $stereo"
# (sine + noise) at half scale, 32767 at most, mixed at volume 21 of 128.
expect_within "peak" "$peak" 4800 5375
expect_within "first step (0-2 s)" "$f1" 87 89
expect_within "second step (2-3 s)" "$f2" 69 71
expect_within "third step (3-5 s)" "$f3" 116 118
expect_within "first step again (5-7 s)" "$f4" 87 89
# One sound only: the sine's and the noise's power, each scaled to the volume.
expect_within "level 0-2 s" "$level1" 2200 2700
expect_within "level 3-5 s" "$level2" 2200 2700
