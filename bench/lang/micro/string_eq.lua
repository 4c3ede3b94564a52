-- Strings tested against literals (OP_EQ of two strings, patch 0087).
local kinds = {"idle", "walk", "run", "jump"}
local n = 0
for i = 1, 2000000 do
  local k = kinds[i % 4 + 1]
  if k == "run" then n = n + 1 elseif k ~= "idle" then n = n + 2 end
end
print(n)
