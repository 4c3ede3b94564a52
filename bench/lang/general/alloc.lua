-- Allocation: many short-lived tables and strings for the collector.
local keep, sum = {}, 0
for i = 1, 400000 do
  local p = {x = i, y = i * 2, tag = "p"}
  if i % 100 == 0 then keep[#keep + 1] = p end
  sum = sum + p.x + p.y
end
for i = 1, 100000 do
  local s = tostring(i) .. "/" .. tostring(i % 13)
  sum = sum + #s
end
print(string.format("alloc %.0f %d", sum, #keep))
