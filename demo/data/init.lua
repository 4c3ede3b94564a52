-- The demo game. The client reports button changes to the server, which
-- keeps a tally and answers; both sides print what they see.

local names = {}
if CLIENT then
  for name, index in pairs(BTN) do names[index] = name end
end

local function bit_set(mask, index)
  return math.floor(mask / 2 ^ index) % 2 == 1
end

local function list(mask)
  local out = {}
  for b = 0, 15 do
    if bit_set(mask, b) then out[#out + 1] = names[b] end
  end
  return table.concat(out, " ")
end

GAME = { Title = "Brindlemark demo" }

local frame = 0
local presses = 0

function GAME:Init()
  if CLIENT then
    print("client: ready; arrows or WASD move, Space jumps, Return confirms, Escape quits")
  else
    print("server: ready")
    net.send(0, "welcome")
  end
end

function GAME:Think()
  frame = frame + 1
  if not CLIENT then return end
  if input.btn_start ~= 0 then
    print(string.format("client: frame %d pressed %s (held: %s)", frame, list(input.btn_start), list(input.buttons)))
    net.send("pressed " .. list(input.btn_start))
  end
  if input.btn_end ~= 0 then
    for b = 0, 15 do
      if bit_set(input.btn_end, b) then
        print(string.format("client: frame %d released %s after %d frames", frame, names[b], input.btn_time[b]))
      end
    end
  end
end

function GAME:Draw(screen)
end

function GAME:NetRecv(a, b)
  if CLIENT then
    print(string.format("client: frame %d message from the server: %s", frame, a))
  else
    presses = presses + 1
    print(string.format("server: frame %d message %d from client %d: %s", frame, presses, a, b))
    net.send(0, "seen " .. presses)
  end
end
