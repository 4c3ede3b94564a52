# The sweep of a state's collection after its frame step goes on on a worker
# thread while the main thread runs the other state. With heaps large enough
# that a state's sweep is still running when the other state sends to it or
# fails: messages arrive complete, in order and in the frame the rules give;
# an error ends the game with its message and status 1 after both states
# closed; a quit signal ends it with status 0 the same way.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

# heavy_game CLIENT_TABLES SERVER_TABLES EXTRA: each state keeps that many
# live tables and drops as many small ones every frame; a finaliser prints
# "<state> closed" when the state closes. EXTRA (Lua) is appended.
heavy_game() {
  default_config
  write data/init.lua <<LUA
local live = {}
local tables = CLIENT and $1 or $2
GAME = { proxy = newproxy(true) }
getmetatable(GAME.proxy).__gc = function() print((CLIENT and "client" or "server") .. " closed") end
function GAME:Init() for i = 1, tables do live[i] = { i } end end
frames = 0
function GAME:Think()
  frames = frames + 1
  for i = 1, tables / 4 do local t = { i } end
end
function GAME:Draw(screen) end
function GAME:NetRecv(a, b) end
$3
LUA
}

# Messages: every one carries its sender's sequence number, the frame the
# sender sent it in, where from, and a payload with zero bytes whose length
# it states. Each side checks what it receives against the rules:
# the client's sends from NetRecv and Think arrive in the same frame, from
# Draw in the next; the server's in the next.
MESSAGES='
local sent, expected, received, problem = 0, 1, 0, nil
local function send_tagged(where, frame)
  for k = 1, 3 do
    sent = sent + 1
    local payload = string.rep("a\0b", sent % 50 + k * 1000)
    local msg = sent .. ":" .. frame .. ":" .. where .. ":" .. #payload .. ":" .. payload
    if CLIENT then net.send(msg) else net.send(0, msg) end
  end
end
local function check(msg, frame_now)
  local seq, frame, where, len, payload = msg:match("^(%d+):(%d+):(%a+):(%d+):(.*)$")
  seq, frame, len = tonumber(seq), tonumber(frame), tonumber(len)
  local due = (CLIENT or where == "draw") and frame + 1 or frame
  if not seq then problem = problem or "unreadable message of " .. #msg .. " bytes"
  elseif seq ~= expected then problem = problem or "message " .. seq .. " came when " .. expected .. " was due"
  elseif #payload ~= len or payload ~= string.rep("a\0b", len / 3) then problem = problem or "message " .. seq .. " cut"
  elseif frame_now ~= due then problem = problem or "message " .. seq .. " from " .. where .. " in frame " .. frame .. " came in frame " .. frame_now
  end
  expected = (seq or expected) + 1
  received = received + 1
end
function GAME:NetRecv(a, b)
  check(b or a, frames + 1)
  if CLIENT then send_tagged("netrecv", frames + 1) end
end
local think = GAME.Think
function GAME:Think()
  think(self)
  send_tagged("think", frames)
  if frames == 40 then print((CLIENT and "client" or "server") .. " " .. (problem or "ok") .. " " .. (received > 100 and "many" or received)) end
  if CLIENT and frames == 41 then error("checked", 0) end
end
function GAME:Draw(screen) if frames <= 39 then send_tagged("draw", frames) end end
'

reset_fixture
heavy_game 20000 400000 "$MESSAGES"
run_headless 60
split_traceback
[ "$status" -eq 1 ] || fail "messages: status $status; stderr [$err]"
[ "$message" = "Client: checked" ] || fail "messages: stderr [$err]"
grep -qx "server ok many" <<<"$out" || fail "messages: the server saw [$out]"
grep -qx "client ok many" <<<"$out" || fail "messages: the client saw [$out]"
[ "$(tail -n 2 <<<"$out")" = $'client closed\nserver closed' ] || fail "messages: stdout [$out]"

# A fatal error in one state while the other one's sweep runs on.
reset_fixture
heavy_game 400000 20000 'if SERVER then function GAME:Think() if frames == 3 then error("late", 0) end frames = frames + 1 end end'
run_headless 60
[ "$status" -eq 1 ] || fail "server error: status $status; stderr [$err]"
split_traceback
[ "$message" = "Server: late" ] || fail "server error: stderr [$err]"
[ "$out" = $'client closed\nserver closed' ] || fail "server error: stdout [$out]"

reset_fixture
heavy_game 20000 400000 'if SERVER then local think = GAME.Think function GAME:Think() think(self) net.send(0, "x") end
else function GAME:NetRecv(m) if frames == 3 then error("got " .. m, 0) end end end'
run_headless 60
[ "$status" -eq 1 ] || fail "client error: status $status; stderr [$err]"
split_traceback
[ "$message" = "Client: got x" ] || fail "client error: stderr [$err]"
[ "$out" = $'client closed\nserver closed' ] || fail "client error: stdout [$out]"

# A quit signal in play, where each frame has a sweep on the worker.
if [ -z "${E2E_NO_SIGNALS:-}" ]; then
  reset_fixture
  heavy_game 300000 300000 ''
  run_headless 4
  [ "$status" -eq 0 ] || fail "quit: status $status; stderr [$err]"
  [ "$out" = $'client closed\nserver closed' ] || fail "quit: stdout [$out]"
fi
echo ok
