-- Numeric loops: arithmetic on locals.
local sum, m = 0, 0
for i = 1, 3000000 do
  local x = i * 3 + 7
  m = (m + x % 11) * 0.5
  sum = sum + (x - i) / 2 + i % 7
end
print(string.format("loops %.0f %.0f", sum, m * 1000))
