-- Colour packing: unpack two 0xRRGGBB colours, average them, pack again.
local bit = require("bit")
local band, bor, bxor, lshift, rshift = bit.band, bit.bor, bit.bxor, bit.lshift, bit.rshift
local pal = {}
for i = 1, 256 do pal[i] = band(i * 2654435, 0xFFFFFF) end
local acc, sum = 0, 0
for i = 1, 1000000 do
  local c1, c2 = pal[band(i, 255) + 1], pal[band(rshift(i, 3), 255) + 1]
  local r = rshift(band(rshift(c1, 16), 255) + band(rshift(c2, 16), 255), 1)
  local g = rshift(band(rshift(c1, 8), 255) + band(rshift(c2, 8), 255), 1)
  local b = rshift(band(c1, 255) + band(c2, 255), 1)
  acc = bxor(acc, bor(lshift(r, 16), lshift(g, 8), b))
  sum = sum + band(acc, 0xFFFF)
end
print(string.format("colour %.0f %.0f", acc, sum))
