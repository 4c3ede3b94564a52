-- The client half: forwards the buttons to the server, and draws and plays
-- what the server's messages describe.
local C = include("common.lua")

local MUSIC = "demo"
local CHARSET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ :!-./x"
local GLYPH_W, GLYPH_H = 6, 8
local HERO, GEM, SPARK = 16, 8, 12          -- sprite sizes in units
local RADAR_W, RADAR_H = 64, 48             -- the radar's size in units and image pixels
local RADAR_X, RADAR_Y = C.SCREEN_W - RADAR_W - 4, C.SCREEN_H - RADAR_H - 4

local img = {}
local glyph_x = {}
local water, glitter, rainbow, ground = {}, {}, {}, {}  -- the original palette entries
local state = { mode = C.TITLE, frame = 0, x = 0, y = 0, dir = 1, step = 0, score = 0, lives = 0,
                best = 0, blink = 0, level = 1, pause = 0, gems = {}, sparks = {} }
local got_state = false
local new_best = false
local scores, rank = {}, 0                  -- the high-score table, and the place just won
local flash = 0                             -- frames of white after a hit
local tinted = false                        -- the ground shows red while the world stands still
local banner = 0                            -- frames the new level's name stays up
local noise_left = 0                        -- frames until the noise fades
local noise_quiet = 60                      -- frames since it last faded
local sent_held = 0
local ticks = 0
local anim = 0                              -- the world's animation: it stops while the world stands still
local radar_dots = {}                       -- pixels plotted last frame

-- Reused rectangles, so drawing makes no garbage.
local src, dst = { 0, 0, 0, 0 }, { 0, 0 }

local function draw(screen, image, sx, sy, w, h, x, y)
  src[1], src[2], src[3], src[4] = sx, sy, w, h
  dst[1], dst[2] = x, y
  screen.draw(image, src, dst)
end

local function text(screen, s, x, y)
  for i = 1, #s do
    local gx = glyph_x[s:sub(i, i)]
    if not gx or gx == glyph_x[" "] then continue end
    draw(screen, img.font, gx, 0, GLYPH_W, GLYPH_H, x + (i - 1) * GLYPH_W, y)
  end
end

local function centred(screen, s, y)
  text(screen, s, math.floor((C.SCREEN_W - #s * GLYPH_W) / 2), y)
end

-- A copy of entries first..first+count-1 of an image's palette.
local function palette(image, first, count)
  local list = {}
  for i = 0, count - 1 do list[i] = image:getColorIndex(first + i) end
  return list
end

-- Rotates palette entries: the pixels stay, their colours move.
local function cycle(image, first, colours, count, shift)
  for i = 0, count - 1 do
    image:setColorIndex(first + i, colours[(i + shift) % count])
  end
end

local function make_radar()
  local radar = pbm.create(RADAR_W, RADAR_H)
  radar:setColorIndex(0, 0x102818)   -- ground
  radar:setColorIndex(1, 0x80c090)   -- frame
  radar:setColorIndex(2, 0xffffff)   -- hero
  radar:setColorIndex(3, 0xe060ff)   -- gems
  radar:setColorIndex(4, 0xff5030)   -- sparks
  local map = radar:getPixels()
  for x = 0, RADAR_W - 1 do
    map:setColorIndex(x, 0, 1)
    map:setColorIndex(x, RADAR_H - 1, 1)
  end
  for y = 0, RADAR_H - 1 do
    map:setColorIndex(0, y, 1)
    map:setColorIndex(RADAR_W - 1, y, 1)
  end
  map:finish()
  return radar
end

-- Draws the world into the radar through a PixelMap: last frame's dots are
-- cleared, this frame's plotted.
local function update_radar()
  local map = img.radar:getPixels()
  for i = 1, #radar_dots, 2 do
    map:setColorIndex(radar_dots[i], radar_dots[i + 1], 0)
  end
  local n = 0
  local function dot(wx, wy, colour)
    local x = 1 + math.floor(wx * (RADAR_W - 3) / C.WORLD_W)
    local y = 1 + math.floor(wy * (RADAR_H - 3) / C.WORLD_H)
    for i = 0, 3 do
      local px, py = x + (i & 1), y + (i >> 1)
      map:setColorIndex(px, py, colour)
      radar_dots[n + 1], radar_dots[n + 2] = px, py
      n = n + 2
    end
  end
  for i = 1, #state.gems, 2 do dot(state.gems[i], state.gems[i + 1], 3) end
  for i = 1, #state.sparks, 3 do dot(state.sparks[i], state.sparks[i + 1], 4) end
  dot(state.x + HERO / 2, state.y + HERO / 2, 2)
  for i = #radar_dots, n + 1, -1 do radar_dots[i] = nil end
  map:finish()
end

-- Where a world position shows on the screen with the camera at (cx, cy), or
-- nil when the object of that size is out of sight.
local function on_screen(wx, wy, cx, cy, size)
  local x = (wx - cx) % C.WORLD_W
  local y = (wy - cy) % C.WORLD_H
  if x > C.WORLD_W - size then x = x - C.WORLD_W end
  if y > C.WORLD_H - size then y = y - C.WORLD_H end
  if x >= C.SCREEN_W or y >= C.SCREEN_H then return nil end
  return x, y
end

-- One noise at a time: a sound still playing is only made longer, and a new
-- one waits until the last has faded and been released (about 55 frames), so
-- the game never holds more than one five-second noise buffer.
local function noise(tone, frames)
  if noise_left > 0 then
    noise_left = math.max(noise_left, frames)
  elseif noise_quiet >= 60 then
    snd.noise(tone)
    noise_left = frames
  end
end

local function parse_state(msg)
  local n = C.numbers(msg)
  local s = state
  s.mode, s.frame, s.x, s.y, s.dir, s.step = n[1], n[2], n[3], n[4], n[5], n[6]
  s.score, s.lives, s.best, s.blink, s.level, s.pause = n[7], n[8], n[9], n[10], n[11], n[12]
  local i = 13
  local gems, sparks = {}, {}
  for k = 1, n[i] * 2 do gems[k] = n[i + k] end
  i = i + n[i] * 2 + 1
  for k = 1, n[i] * 3 do sparks[k] = n[i + k] end
  s.gems, s.sparks = gems, sparks
  got_state = true
end

-- "t<rank> <score> <level> ...".
local function parse_scores(msg)
  local n = C.numbers(msg)
  rank = n[1]
  scores = {}
  for i = 2, #n - 1, 2 do scores[#scores + 1] = { score = n[i], level = n[i + 1] } end
end

-- While the world stands still after a hit, the ground turns red.
local function tint(on)
  if on == tinted then return end
  tinted = on
  for i = 0, 15 do
    local c = ground[i]
    if on then
      local r, g, b = (c >> 16) & 255, (c >> 8) & 255, c & 255
      c = (math.min(255, math.floor(r / 2) + 140) << 16) | (math.floor(g / 3) << 8) | math.floor(b / 3)
    end
    img.tiles:setColorIndex(48 + i, c)
  end
  for i = 0, 7 do
    img.tiles:setColorIndex(16 + i, on and 0xA02018 or water[i])
  end
end

function GAME:Init()
  img.font = pbm.load("Font")
  img.title = pbm.load("Title")
  img.tiles = pbm.load("Tiles")
  img.hero = pbm.load("Hero")
  img.gem = pbm.load("Gem")
  img.spark = pbm.load("Spark")
  img.radar = make_radar()
  img.panel = pbm.create(120, 52)          -- opaque: created images have no colour key
  img.panel:setColorIndex(0, 0x183020)
  for i = 1, #CHARSET do glyph_x[CHARSET:sub(i, i)] = (i - 1) * GLYPH_W end
  water = palette(img.tiles, 16, 8)
  glitter = palette(img.gem, 24, 8)
  rainbow = palette(img.title, 32, 16)
  ground = palette(img.tiles, 48, 16)
  snd.music(MUSIC, true)
end

function GAME:NetRecv(msg)
  local kind = msg:sub(1, 1)
  if kind == "s" then
    parse_state(msg)
  elseif msg == "estart" then
    new_best = false
    noise(true, 25)
  elseif msg == "etitle" then
    snd.music(MUSIC, true)
  elseif kind == "t" then
    parse_scores(msg)
  elseif msg == "ehit" then
    flash = 3
    noise(false, 12)
  elseif msg == "elevel" then
    banner = 100
  elseif msg == "eover" then
    snd.music(nil)
    noise(true, 60)
  elseif msg == "ebest" then
    new_best = true
  end
end

function GAME:Think()
  ticks = $ + 1
  local held, pressed = input.buttons, input.btn_start
  if held != sent_held or pressed != 0 then
    net.send("i\$held\ \$pressed\")
    sent_held = held
  end
  if noise_left > 0 then
    noise_left = $ - 1
    if noise_left == 0 then
      snd.noise(nil)
      noise_quiet = 0
    end
  else
    noise_quiet = $ + 1
  end
  if flash > 0 then flash = $ - 1 end
  if banner > 0 then banner = $ - 1 end
  -- After a hit everything stands still, the colours too.
  local still = state.pause > 0 and state.mode == C.PLAY
  tint(still)
  if still then return end
  anim = $ + 1
  if ticks % 6 == 0 then cycle(img.tiles, 16, water, 8, ticks / 6) end
  if ticks % 3 == 0 then cycle(img.gem, 24, glitter, 8, ticks / 3) end
  cycle(img.title, 32, rainbow, 16, ticks)
end

local function draw_world(screen, cx, cy)
  -- The tile repeats edge to edge, so one call fills the screen at any offset.
  draw(screen, img.tiles, cx, cy, C.SCREEN_W, C.SCREEN_H, 0, 0)
  local s = state
  for i = 1, #s.gems, 2 do
    local x, y = on_screen(s.gems[i], s.gems[i + 1], cx, cy, GEM)
    if not x then continue end
    draw(screen, img.gem, 0, 0, GEM, GEM, x, y + ((anim + i * 5) >> 3) % 2)
  end
  for i = 1, #s.sparks, 3 do
    local x, y = on_screen(s.sparks[i], s.sparks[i + 1], cx, cy, SPARK)
    -- A spark that has not woken up yet flickers.
    if not x or s.sparks[i + 2] > 0 and (anim >> 1) & 1 == 0 then continue end
    draw(screen, img.spark, ((anim >> 2) & 1) * SPARK, 0, SPARK, SPARK, x, y)
  end
end

local function draw_title(screen)
  local t = ticks
  draw_world(screen, t % C.WORLD_W, (t >> 1) % C.WORLD_H)
  draw(screen, img.title, 0, 0, img.title:w(), img.title:h(),
       math.floor((C.SCREEN_W - img.title:w()) / 2), 44)
  centred(screen, "THE DEMO", 80)
  centred(screen, "HIGH SCORES", 98)
  if #scores == 0 then centred(screen, "NONE YET", 110) end
  for i, e in ipairs(scores) do
    local line = string.format("%d. %5d  LEVEL %2d", i, e.score, e.level)
    if i != rank or (t >> 3) & 1 == 0 then centred(screen, line, 101 + 9 * i) end
  end
  if (t >> 4) & 1 == 0 then centred(screen, "PRESS SPACE OR RETURN", 162) end
  centred(screen, "ARROWS OR WASD TO MOVE - SPACE TO RUN", 184)
  centred(screen, "GEMS SCORE - SPARKS HUNT YOU", 196)
  centred(screen, "WATER BLOCKS THE WAY - ESC QUITS", 208)
end

local function draw_play(screen)
  local s = state
  local cx, cy = s.x + HERO / 2 - C.SCREEN_W / 2, s.y + HERO / 2 - C.SCREEN_H / 2
  draw_world(screen, cx, cy)
  if s.blink == 0 or s.pause > 0 or (anim >> 2) & 1 == 0 then
    draw(screen, img.hero, (s.dir * 2 + s.step) * HERO, 0, HERO, HERO,
         C.SCREEN_W / 2 - HERO / 2, C.SCREEN_H / 2 - HERO / 2)
  end
  text(screen, "SCORE \$s.score\", 4, 4)
  text(screen, "BEST \$s.best\", 100, 4)
  text(screen, "LEVEL \$s.level\", 184, 4)
  text(screen, "LIVES \$s.lives\", C.SCREEN_W - 4 - 7 * GLYPH_W, 4)
  update_radar()
  draw(screen, img.radar, 0, 0, RADAR_W, RADAR_H, RADAR_X, RADAR_Y)
  if s.mode == C.OVER then
    draw(screen, img.panel, 0, 0, 120, 52, 100, 92)
    centred(screen, "GAME OVER", 100)
    centred(screen, "SCORE \$s.score\", 116)
    if new_best then
      centred(screen, "NEW BEST SCORE!", 132)
    elseif rank > 0 then
      centred(screen, "PLACE \$rank\ IN THE TABLE", 132)
    end
  elseif banner > 0 then
    centred(screen, "LEVEL \$s.level\ - THE SPARKS ARE FASTER", 40)
  end
  if flash > 0 then screen.clear(0xFFFFFF) end
end

function GAME:Draw(screen)
  if not got_state or state.mode == C.TITLE then
    draw_title(screen)
  else
    draw_play(screen)
  end
end
