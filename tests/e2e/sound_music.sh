# Music: a generated Ogg Vorbis file below Music/ in a sub-folder plays,
# loops when asked and fades with snd.music(nil); played once it stops at its
# end; a missing file ends the game with "Error loading music: " and status 1.
# The server state has no snd.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
# shellcheck source=tests/e2e/sound_lib.bash
. "$E2E_DIR/sound_lib.bash"
default_config
mkdir -p "$fixture/data/Music/sub"
sox -R -n -r 22050 -c 1 "$fixture/data/Music/sub/beep.ogg" synth 1.0 sine 440 vol 0.5 \
  || fail "sox could not write Ogg Vorbis"

game() {
  GAME_EXTRA=$(cat <<LUA
local frame = 0
if SERVER then assert(snd == nil, "snd in the server state") end
function GAME:Init() if CLIENT then $1 end end
function GAME:Think()
  frame = frame + 1
  if CLIENT and frame == 150 then $2 end
end
LUA
)
  idle_game
}

# Looping, faded out at frame 150 (about three seconds in).
game 'snd.music("sub/beep", true)' 'snd.music(nil) snd.music(nil)'
run_disk 6
expect_status 0
mapfile -t m < <(measure "freq 0.1 0.9 400 480;rms 0.1 0.9;rms 1.1 1.9;rms 2.1 2.6;last;length")
expect_within "music frequency" "${m[0]}" 438 442
expect_within "music level" "${m[1]}" 9000 13000
expect_within "level of the second pass" "${m[2]}" 9000 13000
expect_within "level of the third pass" "${m[3]}" 9000 13000
expect_within "end of the faded music" "${m[4]}" 3.2 4.8
expect_within "silence after the fade" "$(awk -v a="${m[4]}" -v b="${m[5]}" 'BEGIN { print b - a }')" 0.8 3

# Played once: silent after its one second.
game 'snd.music("sub/beep", false)' ''
run_disk 3
expect_status 0
mapfile -t m < <(measure "rms 0.1 0.9;last")
expect_within "music level" "${m[0]}" 9000 13000
expect_within "end of the music played once" "${m[1]}" 0.95 1.1

# A missing file is fatal, naming the call's place, with SDL's reason and no
# line break at the end.
game 'snd.music("absent", true)' ''
run_headless 10
expect_status 1
case "$err" in "data/init.lua:8: Error loading music: "?*absent.ogg*) ;; *) fail "stderr was [$err]" ;; esac
[ "${err_raw: -1}" != $'\n' ] || fail "the message ends with a line break"
