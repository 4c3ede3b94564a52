-- xorshift32 generator: two million steps.
local bit = require("bit")
local band, bxor, lshift, rshift = bit.band, bit.bxor, bit.lshift, bit.rshift
local x, sum = 2463534242, 0
for i = 1, 2000000 do
  x = bxor(x, lshift(x, 13))
  x = bxor(x, rshift(x, 17))
  x = bxor(x, lshift(x, 5))
  sum = sum + band(x, 1023)
end
if x < 0 then x = x + 4294967296 end
print(string.format("xorshift %.0f %.0f", x, sum))
