-- The server half: rules and state. It never draws; it reads the buttons the
-- client forwards and answers every frame with the state to draw.
local C = include("common.lua")

local held, pressed = 0, 0          -- button masks from the client
local frame = 0
local mode = C.TITLE
local mode_frames = 0               -- frames spent in the current mode
local scores = {}                   -- the high-score table: { score =, level = }, best first
local hero = { x = 0, y = 0, dir = 1, step = 0, blink = 0 }
local score, lives = 0, 0
local level, level_frames = 1, 0    -- the round gets harder every LEVEL_FRAMES
local pause = 0                     -- frames the world stands still after a hit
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

-- The high scores live in base/scores.dat: four magic bytes, the number of
-- entries (one byte), then per entry the score (a big-endian 4-byte number)
-- and the level reached (one byte). A best.dat of older versions of the demo
-- (magic, then the score) starts the table when there is none yet.
local function load_scores()
  local list = {}
  local f = io.open(C.SCORES_FILE, IO.READ, ENDIAN.BIG)
  if f:getstr(4, true) == C.SCORES_MAGIC then
    for _ = 1, math.min(f:getnum(1) or 0, C.SCORES_KEPT) do
      local value, reached = f:getnum(4), f:getnum(1)
      if not reached then break end
      list[#list + 1] = { score = math.max(value, 0), level = reached % 256 }
    end
  end
  f:close()
  if #list == 0 then
    local old = io.open(C.SAVE_FILE, IO.READ, ENDIAN.BIG)
    if old:getstr(4, true) == C.SAVE_MAGIC then
      local value = old:getnum(4) or 0
      if value > 0 then list[1] = { score = value, level = 1 } end
    end
    old:close()
  end
  return list
end

local function save_scores()
  local f = io.open(C.SCORES_FILE, IO.WRITE, ENDIAN.BIG)
  f:putstr(C.SCORES_MAGIC)
  f:putnum(#scores, 1)
  for _, e in ipairs(scores) do
    f:putnum(e.score, 4)
    f:putnum(e.level, 1)
  end
  local ok = f:tell() == 5 + 5 * #scores
  f:close()
  return ok
end

-- Enters the round's score; returns its place in the table, or nil.
local function enter_score()
  if score <= 0 then return nil end
  local rank = #scores + 1
  for i, e in ipairs(scores) do
    if score > e.score then rank = i break end
  end
  if rank > C.SCORES_KEPT then return nil end
  table.insert(scores, rank, { score = score, level = level })
  scores[C.SCORES_KEPT + 1] = nil
  return rank
end

local function best()
  return scores[1] and scores[1].score or 0
end

-- "t<rank> <score> <level> ...": the table, and the place just won (0: none).
local function send_scores(rank)
  local parts = { "t" .. (rank or 0) }
  for _, e in ipairs(scores) do parts[#parts + 1] = "\$e.score\ \$e.level\" end
  net.send(0, table.concat(parts, " "))
end

-- The pond in the middle of every ground tile (the same shape as in the
-- tile image): the hero cannot walk into it.
local function water(x, y)
  local dx = x % C.TILE - C.POND_X
  local dy = y % C.TILE - C.POND_Y
  return dx * dx / C.POND_RX2 + dy * dy / C.POND_RY2 < 1
end

-- The hero's feet: the lower part of the sprite.
local function wet(x, y)
  return water(x + 4, y + 10) or water(x + 11, y + 10) or water(x + 4, y + 15) or water(x + 11, y + 15)
end

local function distance(a, x, y)
  local dx = C.delta(a.x, x, C.WORLD_W)
  local dy = C.delta(a.y, y, C.WORLD_H)
  return math.sqrt(dx * dx + dy * dy)
end

-- Somewhere at least `away` units from the hero, and on dry land when `dry`.
local function place(object, away, dry)
  for _ = 1, 100 do
    object.x = random(C.WORLD_W - 16)
    object.y = random(C.WORLD_H - 16)
    if distance(hero, object.x, object.y) >= away and not (dry and water(object.x + 4, object.y + 4)) then
      return
    end
  end
end

local function spark_speed()
  return math.min(C.SPARK_SPEED + C.SPARK_SPEEDUP * (level - 1), C.SPARK_SPEED_MAX)
end

local function new_spark(wake)
  local s = { vx = 0, vy = 0, wake = wake }
  place(s, C.SPARK_AWAY, false)
  sparks[#sparks + 1] = s
end

local function start_round()
  seed = (seed + frame * 2654435761) % 4294967296
  if seed == 0 then seed = 1 end
  score, lives = 0, 3
  level, level_frames, pause = 1, 0, 0
  hero.x, hero.y, hero.dir, hero.step, hero.blink = C.WORLD_W / 2, C.WORLD_H / 2, 1, 0, 50
  gems, sparks = {}, {}
  for i = 1, 8 do
    gems[i] = {}
    place(gems[i], 48, true)
  end
  for _ = 1, C.SPARKS do new_spark(C.SPARK_WAKE) end
  mode, mode_frames = C.PLAY, 0
  net.send(0, "estart")
  print("round started")
end

local function near(a, b, size_a, size_b, reach)
  local dx = C.delta(a.x + size_a / 2, b.x + size_b / 2, C.WORLD_W)
  local dy = C.delta(a.y + size_a / 2, b.y + size_b / 2, C.WORLD_H)
  return dx * dx + dy * dy < reach * reach
end

-- A hit: the world stands still for a moment; then the sparks scatter and
-- the hero blinks (and cannot be hit) for a while.
local function hit()
  lives = $ - 1
  pause = C.HIT_PAUSE
  hero.blink = 75
  net.send(0, "ehit")
  print("hit: \$lives\ lives left")
end

local function scatter()
  for _, s in ipairs(sparks) do
    place(s, C.SPARK_AWAY, false)
    s.vx, s.vy = 0, 0
  end
end

-- Each spark steers toward the hero, with some inertia, so it can be dodged.
local function hunt(s, speed)
  local dx = C.delta(s.x + 6, hero.x + 8, C.WORLD_W)
  local dy = C.delta(s.y + 6, hero.y + 8, C.WORLD_H)
  local d = math.sqrt(dx * dx + dy * dy)
  if d > 0 then
    s.vx = $ + (dx / d * speed - s.vx) * C.SPARK_TURN
    s.vy = $ + (dy / d * speed - s.vy) * C.SPARK_TURN
  end
  s.x = (s.x + s.vx) % C.WORLD_W
  s.y = (s.y + s.vy) % C.WORLD_H
end

local function play_step()
  if pause > 0 then
    pause = $ - 1
    if pause == 0 then scatter() end
    return
  end
  level_frames = $ + 1
  if level_frames % 50 == 0 then score = $ + 1 end   -- a point for every second alive
  if level_frames >= C.LEVEL_FRAMES then
    level, level_frames = $ + 1, 0
    if #sparks < C.SPARKS_MAX then new_spark(C.SPARK_WAKE) end
    net.send(0, "elevel")
    print("level \$level\: \$#sparks\ sparks")
  end

  local dx, dy = 0, 0
  if button(held, LEFT) then dx = dx - 1 end
  if button(held, RIGHT) then dx = dx + 1 end
  if button(held, UP) then dy = dy - 1 end
  if button(held, DOWN) then dy = dy + 1 end
  local speed = button(held, JUMP) and 3 or 2
  -- One axis at a time, so the hero slides along the shore.
  local nx = (hero.x + dx * speed) % C.WORLD_W
  if not wet(nx, hero.y) then hero.x = nx end
  local ny = (hero.y + dy * speed) % C.WORLD_H
  if not wet(hero.x, ny) then hero.y = ny end
  if dy < 0 then hero.dir = 0 elseif dy > 0 then hero.dir = 1 end
  if dx < 0 then hero.dir = 2 elseif dx > 0 then hero.dir = 3 end
  if dx != 0 or dy != 0 then hero.step = (frame >> 3) & 1 end
  if hero.blink > 0 then hero.blink = $ - 1 end

  for _, g in ipairs(gems) do
    if not near(hero, g, 16, 8, 11) then continue end
    score = $ + C.GEM_POINTS
    place(g, 48, true)
    net.send(0, "egem")
  end

  local speed = spark_speed()
  for _, s in ipairs(sparks) do
    if s.wake > 0 then
      s.wake = $ - 1
      continue
    end
    hunt(s, speed)
  end
  if hero.blink == 0 then
    for _, s in ipairs(sparks) do
      if s.wake == 0 and near(hero, s, 16, 12, 11) then
        hit()
        break
      end
    end
  end

  if lives <= 0 then
    mode, mode_frames, pause = C.OVER, 0, 0
    net.send(0, "eover")
    print("game over, score \$score\, level \$level\")
    local rank = enter_score()
    if rank then
      if not save_scores() then print("could not save the high scores") end
      if rank == 1 then net.send(0, "ebest") end
    end
    send_scores(rank)
    local lines = {}
    for i, e in ipairs(scores) do lines[i] = "\$e.score\ (level \$e.level\)" end
    print("high scores: " .. table.concat(lines, ", "))
  end
end

local function encode()
  local parts = { "s\$mode\ \$frame\ \$hero.x\ \$hero.y\ \$hero.dir\ \$hero.step\ \$score\ \$lives\ \$best()\ \$hero.blink\ \$level\ \$pause\" }
  parts[#parts + 1] = #gems
  for _, g in ipairs(gems) do parts[#parts + 1] = "\$g.x\ \$g.y\" end
  -- Sparks move by fractions of a unit; messages carry whole units. The
  -- third number is how long a new spark has still to wake up.
  local awake = {}
  for _, s in ipairs(sparks) do
    awake[#awake + 1] = "\$math.floor(s.x)\ \$math.floor(s.y)\ \$s.wake\"
  end
  parts[#parts + 1] = #sparks
  parts[#parts + 1] = table.concat(awake, " ")
  return table.concat(parts, " ")
end

function GAME:Init()
  scores = load_scores()
  print("best score " .. best())
  send_scores(nil)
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
