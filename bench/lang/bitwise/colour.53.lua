-- Colour packing: unpack two 0xRRGGBB colours, average them, pack again.
local pal = {}
for i = 1, 256 do pal[i] = (i * 2654435) & 0xFFFFFF end
local acc, sum = 0, 0
for i = 1, 1000000 do
  local c1, c2 = pal[(i & 255) + 1], pal[((i >> 3) & 255) + 1]
  local r = (((c1 >> 16) & 255) + ((c2 >> 16) & 255)) >> 1
  local g = (((c1 >> 8) & 255) + ((c2 >> 8) & 255)) >> 1
  local b = ((c1 & 255) + (c2 & 255)) >> 1
  acc = acc ~ ((r << 16) | (g << 8) | b)
  sum = sum + (acc & 0xFFFF)
end
print(string.format("colour %.0f %.0f", acc, sum))
