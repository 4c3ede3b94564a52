-- Closures: creation and calls through upvalues.
local function counter(start)
  local n = start
  return function(step) n = n + step return n end
end
local sum = 0
for i = 1, 200000 do
  local c = counter(i)
  c(1) c(2)
  sum = sum + c(3)
end
local adders = {}
for i = 1, 100 do adders[i] = function(x) return x + i end end
for r = 1, 10000 do
  for i = 1, 100 do sum = adders[i](sum) % 1000003 end
end
print(string.format("closures %.0f", sum))
