# A save is the old file or the new one, never a mix: SIGKILL in the middle of
# a save leaves the old save intact, and the next start removes the unfinished
# temporary file without reading it; an error half-way through a save keeps
# the old file; a save never closed is put in place at the orderly exit.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
mkdir -p "$fixture/base"
old_save() { printf 'old save' >"$fixture/base/save.dat"; }
expect_old_save() { [ "$(cat "$fixture/base/save.dat")" = "old save" ] || fail "$1: the old save is gone: [$(head -c 40 "$fixture/base/save.dat")]"; }
temporaries() { find "$fixture/base" -name '*%new*' | wc -l; }

# Killed while writing: the save is open and half written when the signal comes.
old_save
GAME_EXTRA=$(cat <<'LUA'
local f, frames = nil, 0
function GAME:Think()
  if SERVER then return end
  frames = frames + 1
  if frames == 1 then f = io.open("save.dat", IO.WRITE) end
  f:putstr(string.rep("n", 4096))
  if frames == 20 then local m = io.open("mid-save", IO.WRITE) m:close() end
end
LUA
) idle_game
(cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' exec "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err") &
game_pid=$!
for _ in $(seq 100); do [ -e "$fixture/base/mid-save" ] && break; sleep 0.1; done
[ -e "$fixture/base/mid-save" ] || fail "the game never got half-way through its save; stderr: $(cat "$fixture/.err")"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=
expect_old_save "after SIGKILL"
[ "$(temporaries)" -eq 1 ] || fail "the save in progress was not in a temporary file"

# The next start removes the temporary file before any script runs.
GAME_EXTRA='assert(io.open("save.dat", IO.READ):getstr(99) == "old save") print("read old save")' idle_game
run_headless 3
expect_status 0
expect_out_has "read old save"
expect_old_save "after the next start"
[ "$(temporaries)" -eq 0 ] || fail "the unfinished temporary file was left: $(find "$fixture/base")"

# An error half-way through a save: the old save stays.
GAME_EXTRA=$(cat <<'LUA'
if CLIENT then
  local f = io.open("save.dat", IO.WRITE)
  f:putnum(7, 4)
  f:putstr(nil)  -- the script fails before it has written its whole save
end
LUA
) idle_game
run_headless 5
expect_status 1
expect_old_save "after an error"
[ "$(temporaries)" -eq 0 ] || fail "an error left a temporary file"

# Never closed: put in place when the game quits (SIGTERM, as a desktop asks).
GAME_EXTRA=$(cat <<'LUA'
if CLIENT then
  keep = io.open("save.dat", IO.WRITE)
  keep:putstr("new save")
  print("written")
end
LUA
) idle_game
run_headless 2
expect_status 0
expect_out_has "written"
[ "$(cat "$fixture/base/save.dat")" = "new save" ] || fail "a save left open was not kept at the orderly exit"
[ "$(temporaries)" -eq 0 ] || fail "the orderly exit left a temporary file"
