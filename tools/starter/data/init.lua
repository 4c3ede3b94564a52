-- The game's entry script. Both states run it: the server holds the rules
-- and the game's state, the client reads the buttons, draws and plays sound.
-- They share no values and talk through net.send, in strings: each frame the
-- client sends the buttons it holds, the server moves the player and sends
-- the new position back.

local SPEED = 2  -- units per frame (the screen is 320x240 units)
-- BTN exists only in the client; the server uses the same indices.
local B = BTN or { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, OK = 11 }

if SERVER then
  GAME = {}
  local x, y, presses = 152, 112, 0

  function GAME:Init() end

  -- "b<held> <pressed>" from the client: move, count the presses, answer.
  function GAME:NetRecv(uid, msg)
    local held, pressed = msg:match("^b(%d+) (%d+)$")
    if not held then return end
    held, pressed = tonumber(held), tonumber(pressed)
    if held & (1 << B.LEFT) != 0 then x = $ - SPEED end
    if held & (1 << B.RIGHT) != 0 then x = $ + SPEED end
    if held & (1 << B.UP) != 0 then y = $ - SPEED end
    if held & (1 << B.DOWN) != 0 then y = $ + SPEED end
    x, y = math.max(0, math.min(304, x)), math.max(32, math.min(224, y))
    if pressed & (1 << B.OK) != 0 then presses = $ + 1 end
    net.send(uid, "at \$x\ \$y\ \$presses\")
  end

  function GAME:Think() end
  return
end

-- The client.
local text = include("text.lua")
local draw = include("draw.lua")

GAME = { Title = "New Game" }
local x, y, presses = 152, 112, 0

function GAME:Init()
  text.load("Font")
  draw.load("Block")
  print("Started. Arrow keys or WASD move, Space counts, Escape quits.")
end

-- "at <x> <y> <presses>" from the server.
function GAME:NetRecv(msg)
  local nx, ny, np = msg:match("^at (%-?%d+) (%-?%d+) (%d+)$")
  if nx then x, y, presses = tonumber(nx), tonumber(ny), tonumber(np) end
end

function GAME:Think()
  net.send("b\$input.buttons\ \$input.btn_start\")
end

function GAME:Draw(screen)
  screen.clear(0x203050)
  draw.rect(screen, 0, 0, 320, 24, 0x102038)
  text.draw(screen, "HELLO FROM YOUR NEW GAME", 8, 8)
  text.draw(screen, "Space pressed \$presses\ times", 8, 228, 0xF0D070)
  draw.rect(screen, x, y, 16, 16, 0xE04040)
end
