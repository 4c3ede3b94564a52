-- Tables: array and hash stores, lookups and traversal.
local sum = 0
for round = 1, 6 do
  local a, h = {}, {}
  for i = 1, 50000 do a[i] = i * round end
  for i = 1, 50000 do h["k" .. (i % 5000)] = i end
  for i = 1, #a do sum = sum + a[i] end
  for k, v in pairs(h) do sum = sum + v + #k end
  for i = 1, 50000 do
    local v = h["k" .. (i % 97)]
    if v then sum = sum + 1 end
  end
end
print(string.format("tables %.0f", sum))
