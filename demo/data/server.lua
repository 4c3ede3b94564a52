-- The server half: rules and state. It never draws; it reads the buttons the
-- client forwards and answers every frame with the state to draw.
local C = include("common.lua")

local held, pressed = 0, 0          -- button masks from the client
local frame = 0
local mode = C.TITLE
local mode_frames = 0               -- frames spent in the current mode
local best = 0
local hero = { x = 0, y = 0, dir = 1, step = 0, blink = 0 }
local score, lives = 0, 0
local gems, sparks = {}, {}

-- The server state has no BTN table; these are the masks of the buttons the
-- game uses (bit n stands for button n).
local UP, DOWN, LEFT, RIGHT = 1 << 0, 1 << 1, 1 << 2, 1 << 3
local JUMP, OK = 1 << 4, 1 << 11

local function button(mask, bit)
  return mask & bit != 0
end

-- xorshift32: the game's own random numbers, seeded by the frame the player
-- starts on, so every round is laid out differently.
local seed = 2463534242
local function random(n)
  seed = seed ^^ (seed << 13)
  seed = seed ^^ (seed >> 17)
  seed = seed ^^ (seed << 5)
  return seed % n
end

-- The best score lives in base/best.dat: four magic bytes, then the score as
-- a big-endian 4-byte number.
local function load_best()
  local f = io.open(C.SAVE_FILE, IO.READ, ENDIAN.BIG)
  local value = 0
  if f:getstr(4, true) == C.SAVE_MAGIC then
    value = f:getnum(4) or 0
  end
  f:close()
  return math.max(value, 0)
end

local function save_best(value)
  local f = io.open(C.SAVE_FILE, IO.WRITE, ENDIAN.BIG)
  f:putstr(C.SAVE_MAGIC)
  f:putnum(value, 4)
  local ok = f:tell() == 8
  f:close()
  return ok
end

local function place(object)
  object.x = random(C.WORLD_W - 16)
  object.y = random(C.WORLD_H - 16)
end

local function start_round()
  seed = (seed + frame * 2654435761) % 4294967296
  if seed == 0 then seed = 1 end
  score, lives = 0, 3
  hero.x, hero.y, hero.dir, hero.step, hero.blink = C.WORLD_W / 2, C.WORLD_H / 2, 1, 0, 50
  gems, sparks = {}, {}
  for i = 1, 8 do
    gems[i] = {}
    place(gems[i])
  end
  for i = 1, 5 do
    local s = { dx = random(3) - 1, dy = random(3) - 1 }
    if s.dx == 0 and s.dy == 0 then s.dx = 1 end
    place(s)
    sparks[i] = s
  end
  mode, mode_frames = C.PLAY, 0
  net.send(0, "estart")
  print("round started")
end

local function near(a, b, size_a, size_b, reach)
  local dx = C.delta(a.x + size_a / 2, b.x + size_b / 2, C.WORLD_W)
  local dy = C.delta(a.y + size_a / 2, b.y + size_b / 2, C.WORLD_H)
  return dx * dx + dy * dy < reach * reach
end

local function play_step()
  local dx, dy = 0, 0
  if button(held, LEFT) then dx = dx - 1 end
  if button(held, RIGHT) then dx = dx + 1 end
  if button(held, UP) then dy = dy - 1 end
  if button(held, DOWN) then dy = dy + 1 end
  local speed = button(held, JUMP) and 3 or 2
  hero.x = (hero.x + dx * speed) % C.WORLD_W
  hero.y = (hero.y + dy * speed) % C.WORLD_H
  if dy < 0 then hero.dir = 0 elseif dy > 0 then hero.dir = 1 end
  if dx < 0 then hero.dir = 2 elseif dx > 0 then hero.dir = 3 end
  if dx != 0 or dy != 0 then hero.step = (frame >> 3) & 1 end
  if hero.blink > 0 then hero.blink = $ - 1 end

  for _, g in ipairs(gems) do
    if not near(hero, g, 16, 8, 11) then continue end
    score = $ + 1
    place(g)
    net.send(0, "egem")
  end

  -- Sparks speed up as the score grows.
  local pace = 1 + math.floor(score / 8)
  for _, s in ipairs(sparks) do
    s.x = (s.x + s.dx * pace) % C.WORLD_W
    s.y = (s.y + s.dy * pace) % C.WORLD_H
    if frame % 97 == 0 then
      s.dx, s.dy = $2, -$1          -- a quarter turn now and then
    end
    if hero.blink > 0 or not near(hero, s, 16, 12, 11) then continue end
    lives = $ - 1
    hero.blink = 75
    net.send(0, "ehit")
  end

  if lives <= 0 then
    mode, mode_frames = C.OVER, 0
    net.send(0, "eover")
    print("game over, score " .. score)
    if score > best then
      best = score
      if not save_best(best) then print("could not save the best score") end
      net.send(0, "ebest")
    end
  end
end

local function encode()
  local parts = { "s\$mode\ \$frame\ \$hero.x\ \$hero.y\ \$hero.dir\ \$hero.step\ \$score\ \$lives\ \$best\ \$hero.blink\" }
  parts[#parts + 1] = #gems
  for _, g in ipairs(gems) do parts[#parts + 1] = "\$g.x\ \$g.y\" end
  parts[#parts + 1] = #sparks
  for _, s in ipairs(sparks) do parts[#parts + 1] = "\$s.x\ \$s.y\" end
  return table.concat(parts, " ")
end

function GAME:Init()
  best = load_best()
  print("best score " .. best)
end

function GAME:NetRecv(uid, msg)
  if msg:sub(1, 1) == "i" then
    local n = C.numbers(msg)
    held, pressed = n[1] or 0, pressed | (n[2] or 0)
  end
end

function GAME:Think()
  frame = $ + 1
  mode_frames = $ + 1
  local go = button(pressed, OK) or button(pressed, JUMP)
  pressed = 0
  if mode == C.TITLE then
    if go then start_round() end
  elseif mode == C.PLAY then
    play_step()
  elseif mode == C.OVER then
    if mode_frames > 250 or (go and mode_frames > 40) then
      mode, mode_frames = C.TITLE, 0
      gems, sparks = {}, {}
      net.send(0, "etitle")
    end
  end
  net.send(0, encode())
end
