# A script that allocates without bound meets its state's memory ceiling
# (1 GiB unless BRINDLEMARK_SCRIPT_MEMORY sets it in MiB) and ends the game
# with the interpreter's "not enough memory" error, status 1, not with the
# kernel's OOM killer or a PANIC abort.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

bomb='local hoard = {} for i = 1, 1e9 do hoard[i] = string.rep("x", 1e6) .. i end'

# case NAME EXPECTED_STDERR: runs the fixture as it stands.
case_of() {
  run_headless 60
  [ "$status" -eq 1 ] || fail "$1: status $status; stderr [$err]"
  [ "$err" = "$2" ] || fail "$1: stderr was [$err], expected [$2]"
}

reset_fixture
default_config
GAME_EXTRA="function GAME:Think() if CLIENT then $bomb end end" idle_game
case_of "client, default ceiling" "Client: not enough memory"

reset_fixture
default_config
GAME_EXTRA="function GAME:Init() if SERVER then $bomb end end" idle_game
BRINDLEMARK_SCRIPT_MEMORY=64 case_of "server, 64 MiB" "Server: not enough memory"

# One request larger than the ceiling is refused as a whole.
reset_fixture
default_config
GAME_EXTRA='function GAME:Think() local s = string.rep("x", 2^30) end' idle_game
BRINDLEMARK_SCRIPT_MEMORY=64 case_of "one huge string" "Client: not enough memory"

# Every other phase of a frame reports it the same way: drawing, a message
# handler, a finaliser during the frame's collection, and a message too
# large for the state it is delivered into.
small_bomb='local hoard = {} for i = 1, 1e9 do hoard[i] = string.rep("x", 1e5) .. i end'
for phase in \
  "Client|function GAME:Draw() $small_bomb end" \
  "Server|function GAME:Think() if CLIENT then net.send('go') end end function GAME:NetRecv() $small_bomb end" \
  "Client|function GAME:Think() local p = newproxy(true) getmetatable(p).__gc = function() $small_bomb end end" \
  "Server|HOARD = {} function GAME:Init() if SERVER then for i = 1, 60 do HOARD[i] = string.rep('y', 1e6) .. i end end end
function GAME:Think() if CLIENT then net.send(string.rep('z', 8e6)) end end"; do
  reset_fixture
  default_config
  GAME_EXTRA=${phase#*|} idle_game
  BRINDLEMARK_SCRIPT_MEMORY=64 case_of "${phase%%|*}: ${phase#*|}" "${phase%%|*}: not enough memory"
done

reset_fixture
write Config.lua <<<'local hoard = { "x" } while true do hoard[#hoard + 1] = hoard[#hoard] .. hoard[#hoard] end'
write data/init.lua <<<'GAME = {}'
BRINDLEMARK_SCRIPT_MEMORY=64 case_of "Config.lua" "not enough memory"

reset_fixture
default_config
idle_game
BRINDLEMARK_SCRIPT_MEMORY=64M case_of "a ceiling that is no number" \
  "BRINDLEMARK_SCRIPT_MEMORY must be a whole number of MiB from 1 to 1048576"
