# A quit request that interrupts a callback half-way through a save does not
# put that save in place: the old file stays byte for byte and no temporary
# file is left. Saves finished before the interruption, and saves left open
# by callbacks that returned, are still put in place as the game ends. Each
# signal is sent while the script is stuck, after it has said so.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

old_bytes() { printf 'old\0score\377table'; }
# The table of scores the fixture writes: the numbers 1 to 50, 4 bytes each.
new_save() { perl -e 'print pack("V*", 1 .. 50)'; }

# The client's Think runs BODY with its frame number n; stuck() tells the test
# it is stuck and never returns.
fixture_game() {
  GAME_EXTRA=$(
    cat <<LUA
local function write_scores(f, from, to) for i = from, to do f:putnum(i, 4) end end
local function stuck() print("stuck") while true do end end
local n = 0
function GAME:Think()
  n = n + 1
  $1
end
LUA
  ) idle_game
}

# run_case NAME HOW EXPECTED BODY: HOW is "signal" (SIGTERM once the game is
# stuck; a quit, status 0) or "error" (the body fails; status 1); EXPECTED is
# what base/score.dat holds afterwards, "old" or "new".
run_case() {
  local name=$1 how=$2 expected=$3
  reset_fixture
  default_config
  mkdir -p "$fixture/base"
  old_bytes >"$fixture/base/score.dat"
  fixture_game "$4"
  (cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' \
    exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
  game_pid=$!
  if [ "$how" = signal ]; then
    for _ in $(seq 100); do grep -q '^stuck$' "$fixture/.out" && break; sleep 0.1; done
    grep -q '^stuck$' "$fixture/.out" || fail "$name: the script never got stuck; stderr: $(cat "$fixture/.err")"
    kill -TERM "$game_pid"
  fi
  wait_game 10 "$name"
  game_pid=
  if [ "$how" = signal ]; then
    [ "$status" -eq 0 ] || fail "$name: status $status; stderr [$err]"
    [ -z "$err" ] || fail "$name: stderr [$err]"
  else
    [ "$status" -eq 1 ] || fail "$name: status $status; stderr [$err]"
  fi
  if [ "$expected" = old ]; then
    cmp -s "$fixture/base/score.dat" <(old_bytes) ||
      fail "$name: the old save was replaced: $(od -c "$fixture/base/score.dat" | head -n 3)"
  else
    cmp -s "$fixture/base/score.dat" <(new_save) ||
      fail "$name: the new save is not in place: $(od -c "$fixture/base/score.dat" | head -n 3)"
  fi
  local left
  left=$(find "$fixture/base" -name '*%new*')
  [ -z "$left" ] || fail "$name: temporary files were left: $left"
}

run_case "interrupted half-way through a save" signal old \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE) write_scores(f, 1, 25) stuck() end'
run_case "interrupted while the loop still writes" signal old \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE)
     for i = 1, 2^31 do f:putnum(i, 4) for _ = 1, 1000 do end if i == 25 then print("stuck") end end end'
run_case "interrupted right after opening, nothing written yet" signal old \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE) stuck() end'
run_case "interrupted in a coroutine half-way through a save" signal old \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE)
     coroutine.wrap(function() write_scores(f, 1, 25) stuck() end)() end'
run_case "left open earlier, written again when interrupted" signal old \
  'if CLIENT and n == 2 then kept = io.open("score.dat", IO.WRITE) write_scores(kept, 1, 25)
   elseif CLIENT and n == 3 then write_scores(kept, 26, 50) stuck() end'
run_case "finished and closed before the interruption" signal new \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE) write_scores(f, 1, 50) f:close() stuck() end'
run_case "left open by an earlier frame, untouched when interrupted" signal new \
  'if CLIENT and n == 2 then kept = io.open("score.dat", IO.WRITE) write_scores(kept, 1, 50)
   elseif CLIENT and n == 3 then stuck() end'
run_case "left open by the other state this frame" signal new \
  'if CLIENT and n == 3 then kept = io.open("score.dat", IO.WRITE) write_scores(kept, 1, 50)
   elseif SERVER and n == 3 then stuck() end'
run_case "dropped earlier and put in place by the frame's collection" signal new \
  'if CLIENT and n == 2 then local f = io.open("score.dat", IO.WRITE) write_scores(f, 1, 50)
   elseif CLIENT and n == 4 then stuck() end'
run_case "an error half-way through a save" error old \
  'if CLIENT and n == 3 then local f = io.open("score.dat", IO.WRITE) write_scores(f, 1, 25) error("no more scores", 0) end'
