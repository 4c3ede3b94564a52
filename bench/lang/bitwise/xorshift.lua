-- xorshift32 generator: two million steps.
local x, sum = 2463534242, 0
for i = 1, 2000000 do
  x = x ^^ (x << 13)
  x = x ^^ (x >> 17)
  x = x ^^ (x << 5)
  sum = sum + (x & 1023)
end
print(string.format("xorshift %.0f %.0f", x, sum))
