-- Bit counting (SWAR) over a million words.
local bit = require("bit")
local band, bxor, lshift, rshift = bit.band, bit.bxor, bit.lshift, bit.rshift
local total = 0
for i = 1, 1000000 do
  local v = bxor(i, lshift(i, 11))
  v = v - band(rshift(v, 1), 0x55555555)
  v = band(v, 0x33333333) + band(rshift(v, 2), 0x33333333)
  v = band(v + rshift(v, 4), 0x0F0F0F0F)
  v = v + rshift(v, 8)
  v = v + rshift(v, 16)
  total = total + band(v, 0x3F)
end
print(string.format("popcount %.0f", total))
