-- Draws the demo's own images (Font, Title, Tiles, Hero, Gem, Spark) and
-- writes them as 8-bit palette BMP files into demo/data/; the loading image
-- comes from make_images.sh. Plain Lua 5.1, so `bmlua` or any `lua5.1` runs it:
--     bmlua demo/assets/make_demo_images.lua [output folder]
-- Every image shares one palette; entry 0 is pure black, the colour key, so
-- black pixels are transparent when drawn. The script draws the same bytes on
-- every run (no randomness), so regenerated files compare equal.

local out = arg and arg[1]
if not out then
  local here = (arg and arg[0] or ""):match("^(.*)[/\\]") or "."
  out = here .. "/../data"
end

-- The palette: {r, g, b} per entry, 256 entries.
local pal = {}
for i = 0, 255 do pal[i] = { 0, 0, 0 } end
local function set(i, r, g, b) pal[i] = { r, g, b } end
set(1, 255, 255, 255)   -- white
set(2, 20, 20, 32)      -- outline (not black: black is transparent)
set(3, 255, 220, 60)    -- yellow
set(4, 230, 60, 50)     -- red
set(5, 60, 200, 90)     -- green
set(6, 70, 110, 230)    -- blue
set(7, 150, 150, 160)   -- grey
set(8, 90, 90, 100)     -- dark grey
set(9, 240, 170, 120)   -- skin
set(10, 120, 70, 40)    -- brown
set(11, 40, 40, 60)     -- shadow
set(12, 255, 140, 30)   -- orange
-- 16-23: water, cycled by the game with setColorIndex.
for i = 0, 7 do
  local t = i / 7
  set(16 + i, math.floor(20 + 40 * t), math.floor(60 + 100 * t), math.floor(140 + 110 * t))
end
-- 24-31: gem glitter, cycled by the game.
for i = 0, 7 do
  local t = i / 7
  set(24 + i, math.floor(120 + 135 * t), math.floor(20 + 200 * t), math.floor(200 + 55 * t))
end
-- 32-47: the title's gradient, cycled by the game.
for i = 0, 15 do
  local a = i / 16 * 2 * math.pi
  set(32 + i, math.floor(160 + 95 * math.sin(a)), math.floor(160 + 95 * math.sin(a + 2.1)),
      math.floor(160 + 95 * math.sin(a + 4.2)))
end
-- 48-55: grass shades; 56-63: stone shades.
for i = 0, 7 do
  set(48 + i, 30 + 6 * i, 90 + 10 * i, 30 + 5 * i)
  set(56 + i, 80 + 12 * i, 76 + 11 * i, 70 + 10 * i)
end

-- An image is a width, a height and a table of palette indices, row by row.
local function image(w, h)
  local img = { w = w, h = h, px = {} }
  for i = 1, w * h do img.px[i] = 0 end
  return img
end
local function plot(img, x, y, c)
  if x >= 0 and y >= 0 and x < img.w and y < img.h then img.px[y * img.w + x + 1] = c end
end
local function get(img, x, y) return img.px[y * img.w + x + 1] end
local function rect(img, x0, y0, w, h, c)
  for y = y0, y0 + h - 1 do for x = x0, x0 + w - 1 do plot(img, x, y, c) end end
end
-- Rows of characters: "." stays as it is, any other character maps through `key`.
local function stamp(img, x0, y0, rows, key)
  for y, row in ipairs(rows) do
    for x = 1, #row do
      local c = key[row:sub(x, x)]
      if c then plot(img, x0 + x - 1, y0 + y - 1, c) end
    end
  end
end

local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end
local function u32(n) return u16(n % 65536) .. u16(math.floor(n / 65536)) end

local function save(img, name)
  local pitch = math.floor((img.w + 3) / 4) * 4
  local data = {}
  for y = img.h - 1, 0, -1 do          -- BMP rows run from the bottom up
    local row = {}
    for x = 0, img.w - 1 do row[#row + 1] = string.char(get(img, x, y)) end
    data[#data + 1] = table.concat(row) .. string.rep("\0", pitch - img.w)
  end
  local colours = {}
  for i = 0, 255 do colours[#colours + 1] = string.char(pal[i][3], pal[i][2], pal[i][1], 0) end
  local offset = 14 + 40 + 256 * 4
  local size = offset + pitch * img.h
  local f = assert(io.open(out .. "/" .. name .. ".bmp", "wb"))
  f:write("BM", u32(size), u32(0), u32(offset))
  f:write(u32(40), u32(img.w), u32(img.h), u16(1), u16(8), u32(0), u32(pitch * img.h),
          u32(2835), u32(2835), u32(256), u32(0))
  f:write(table.concat(colours), table.concat(data))
  f:close()
end

-- A 5x7 font: each glyph is seven rows of five characters.
local glyphs = {
  ["0"] = { ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###." },
  ["1"] = { "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###." },
  ["2"] = { ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####" },
  ["3"] = { "####.", "....#", "....#", ".###.", "....#", "....#", "####." },
  ["4"] = { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#." },
  ["5"] = { "#####", "#....", "####.", "....#", "....#", "#...#", ".###." },
  ["6"] = { "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###." },
  ["7"] = { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..." },
  ["8"] = { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###." },
  ["9"] = { ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.." },
  A = { ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" },
  B = { "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####." },
  C = { ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###." },
  D = { "###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.." },
  E = { "#####", "#....", "#....", "####.", "#....", "#....", "#####" },
  F = { "#####", "#....", "#....", "####.", "#....", "#....", "#...." },
  G = { ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####" },
  H = { "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" },
  I = { ".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###." },
  J = { "..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.." },
  K = { "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#" },
  L = { "#....", "#....", "#....", "#....", "#....", "#....", "#####" },
  M = { "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#" },
  N = { "#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#" },
  O = { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." },
  P = { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." },
  Q = { ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#" },
  R = { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" },
  S = { ".####", "#....", "#....", ".###.", "....#", "....#", "####." },
  T = { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." },
  U = { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." },
  V = { "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.." },
  W = { "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#." },
  X = { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" },
  Y = { "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.." },
  Z = { "#####", "....#", "...#.", "..#..", ".#...", "#....", "#####" },
  [" "] = { ".....", ".....", ".....", ".....", ".....", ".....", "....." },
  [":"] = { ".....", "..#..", "..#..", ".....", "..#..", "..#..", "....." },
  ["!"] = { "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.." },
  ["-"] = { ".....", ".....", ".....", "#####", ".....", ".....", "....." },
  ["."] = { ".....", ".....", ".....", ".....", ".....", ".##..", ".##.." },
  ["/"] = { "....#", "....#", "...#.", "..#..", ".#...", "#....", "#...." },
  ["x"] = { ".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#" },
}
-- The order of the glyphs in Font.bmp; the game's scripts use the same string.
local charset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ :!-./x"

-- Font: 6x8 cells in one row; white letters with a dark shadow below right.
do
  local img = image(6 * #charset, 8)
  for i = 1, #charset do
    local g = glyphs[charset:sub(i, i)]
    local x0 = (i - 1) * 6
    stamp(img, x0 + 1, 1, g, { ["#"] = 2 })
    stamp(img, x0, 0, g, { ["#"] = 1 })
  end
  save(img, "Font")
end

-- Title: "BRINDLEMARK" in letters drawn 3x, filled with the gradient entries
-- (one per column band, so a shifted palette sweeps colour across the word).
do
  local word, scale = "BRINDLEMARK", 3
  local img = image(#word * 6 * scale + 4, 7 * scale + 4)
  for i = 1, #word do
    local g = glyphs[word:sub(i, i)]
    for gy = 1, 7 do
      for gx = 1, 5 do
        if g[gy]:sub(gx, gx) == "#" then
          local x0 = ((i - 1) * 6 + gx - 1) * scale
          local y0 = (gy - 1) * scale
          rect(img, x0 + 2, y0 + 2, scale, scale, 2)
          for y = y0, y0 + scale - 1 do
            for x = x0, x0 + scale - 1 do plot(img, x, y, 32 + math.floor((x + y) / 4) % 16) end
          end
        end
      end
    end
  end
  save(img, "Title")
end

-- Tiles: one 80x80 tile of the ground, grass around a pond of cycling water,
-- stones and flowers; the world (640x480) repeats it edge to edge.
do
  local size = 80
  local img = image(size, size)
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local n = (x * x * 7 + y * y * 5 + x * y * 3 + x * 11 + y * 29) % 23 % 11
      plot(img, x, y, 48 + (n < 3 and 1 or n < 7 and 2 or n < 9 and 3 or 4))
    end
  end
  -- a darker patch that crosses the tile's right and bottom edges, so the
  -- repeat is less plain
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local dx, dy = (x - 70) % size, (y - 66) % size
      if dx > size / 2 then dx = dx - size end
      if dy > size / 2 then dy = dy - size end
      if dx * dx + dy * dy < 160 and (x + y) % 3 ~= 0 then plot(img, x, y, 48) end
    end
  end
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local dx, dy = x - 34.5, y - 30.5
      local d = dx * dx / 300 + dy * dy / 110
      if d < 1 then plot(img, x, y, 16 + math.floor(x / 3 + y / 4) % 8)
      elseif d < 1.25 then plot(img, x, y, 57 + (x + y) % 2) end
    end
  end
  for _, s in ipairs({ { 8, 62 }, { 15, 70 }, { 60, 68 }, { 10, 8 }, { 66, 14 }, { 44, 58 } }) do
    rect(img, s[1], s[2], 3, 2, 60)
    plot(img, s[1], s[2], 62)
    rect(img, s[1], s[2] + 2, 3, 1, 56)
  end
  for _, f in ipairs({ { 5, 40, 3 }, { 22, 60, 1 }, { 70, 40, 3 }, { 52, 8, 1 }, { 30, 75, 3 }, { 75, 72, 1 } }) do
    plot(img, f[1], f[2], f[3])
    plot(img, f[1] - 1, f[2], 5); plot(img, f[1] + 1, f[2], 5)
    plot(img, f[1], f[2] - 1, 5); plot(img, f[1], f[2] + 1, 52)
  end
  save(img, "Tiles")
end

-- Hero: 8 frames of 16x16 (up, down, left, right; two steps each).
do
  local img = image(16 * 8, 16)
  local key = { o = 2, s = 9, r = 4, b = 6, y = 3, w = 1, k = 10 }
  local down = {
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..oossssssoo....",
      "..oswsswsso.....", "..osssssso......", "...ooooooo......", "..obbbbbbbo.....",
      ".osbbyybbbso....", ".osbbbbbbbso....", "..obbbbbbbo.....", "..obbbbbbbo.....",
      "..okkoookko.....", "..okko..okko....", "..ooo....ooo....", "................" },
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..oossssssoo....",
      "..oswsswsso.....", "..osssssso......", "...ooooooo......", "..obbbbbbbo.....",
      ".osbbyybbbso....", ".osbbbbbbbso....", "..obbbbbbbo.....", "..obbbbbbbo.....",
      "..okkoookko.....", "..okko.okko.....", "...ooo.ooo......", "................" },
  }
  local up = {
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..orrrrrrrro....",
      "..orrrrrrrro....", "..oorrrrrroo....", "...ooooooo......", "..obbbbbbbo.....",
      ".osbbbbbbbso....", ".osbbbbbbbso....", "..obbbbbbbo.....", "..obbbbbbbo.....",
      "..okkoookko.....", "..okko..okko....", "..ooo....ooo....", "................" },
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..orrrrrrrro....",
      "..orrrrrrrro....", "..oorrrrrroo....", "...ooooooo......", "..obbbbbbbo.....",
      ".osbbbbbbbso....", ".osbbbbbbbso....", "..obbbbbbbo.....", "..obbbbbbbo.....",
      "..okkoookko.....", "..okko.okko.....", "...ooo.ooo......", "................" },
  }
  local right = {
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..orrrrsssso....",
      "..orrsssswso....", "...osssssso.....", "....ooooooo.....", "...obbbbbbo.....",
      "...obbbbsso.....", "...obbbbbbo.....", "...obbbbbbo.....", "...obbbbbbo.....",
      "...okkkkkko.....", "..okko..okko....", "..ooo....ooo....", "................" },
    { "....oooooo......", "...orrrrrro.....", "..orrrrrrrro....", "..orrrrsssso....",
      "..orrsssswso....", "...osssssso.....", "....ooooooo.....", "...obbbbbbo.....",
      "...obbbsssso....", "...obbbbbbo.....", "...obbbbbbo.....", "...obbbbbbo.....",
      "...okkkkkko.....", "....okkkko......", "....oooooo......", "................" },
  }
  for f = 1, 2 do
    stamp(img, 0 + (f - 1) * 16, 0, up[f], key)
    stamp(img, 32 + (f - 1) * 16, 0, down[f], key)
    stamp(img, 96 + (f - 1) * 16, 0, right[f], key)
    -- left is right mirrored
    local mirrored = {}
    for i, row in ipairs(right[f]) do mirrored[i] = row:sub(1, 13):reverse() .. "..." end
    stamp(img, 64 + (f - 1) * 16, 0, mirrored, key)
  end
  save(img, "Hero")
end

-- Gem: 8x8, its facets in the glitter entries.
do
  local img = image(8, 8)
  stamp(img, 0, 0, {
    "..oooo..", ".oabcdo.", "oabcdefo", "obcdefgo", ".ocdefo.", "..odeo..", "...oo...", "........" },
    { o = 2, a = 31, b = 30, c = 28, d = 26, e = 25, f = 24, g = 27 })
  save(img, "Gem")
end

-- Spark: two 12x12 frames of a spiky fire ball.
do
  local img = image(24, 12)
  local key = { o = 4, y = 3, w = 1, r = 12 }
  stamp(img, 0, 0, {
    ".....o......", "..o..o..o...", "...ooroo....", "..orryrro...", "..oryywro.o.", "ooryywwyroo.",
    ".orywwyyro..", "..orryyro...", "...oorroo...", "..o..o..o...", ".....o......", "............" }, key)
  stamp(img, 12, 0, {
    "............", "..o.....o...", "...o.o.o....", "...orrro....", ".oorywyroo..", "..rywwwyr...",
    ".oorywyroo..", "...orrro....", "...o.o.o....", "..o.....o...", "............", "............" }, key)
  save(img, "Spark")
end

print("images written to " .. out)
