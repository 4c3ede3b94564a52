-- Bit counting (SWAR) over a million words.
local total = 0
for i = 1, 1000000 do
  local v = i ~ (i << 11)
  v = v - ((v >> 1) & 0x55555555)
  v = (v & 0x33333333) + ((v >> 2) & 0x33333333)
  v = (v + (v >> 4)) & 0x0F0F0F0F
  v = v + (v >> 8)
  v = v + (v >> 16)
  total = total + (v & 0x3F)
end
print(string.format("popcount %.0f", total))
