-- Keys and captions built from whole numbers with .. (patch 0088).
local t, n = {}, 0
for i = 1, 300000 do
  local s = "k" .. i
  local hud = "Score: " .. i * 10 .. " / " .. (i % 100) .. " x" .. 1.5
  n = n + #s + #hud
end
print(n)
