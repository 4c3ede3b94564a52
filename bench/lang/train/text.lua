-- Training only (profile-guided build): strings built, formatted, searched
-- and used as keys, numbers turned into text and back.
local words, index = {}, {}
for i = 1, 20000 do
  local w = string.format("%s%d", string.char(97 + i % 26, 97 + (i * 7) % 26), i % 977)
  words[#words + 1] = w
  index[w] = (index[w] or 0) + 1
end
local parts = {}
for i = 1, #words, 3 do parts[#parts + 1] = words[i] .. ":" .. index[words[i]] end
local text = table.concat(parts, " ")
local count, total = 0, 0
for word, n in text:gmatch("(%a+)%d*:(%d+)") do count = count + 1; total = total + tonumber(n) end
local upper = text:sub(1, 20000):upper():gsub("[AEIOU]", function(c) return c:lower() end)
local keys = {}
for i = 1, 30000 do keys["id" .. i] = i * 0.5; keys[i] = tostring(i * 3) end
local sum = 0
for k, v in pairs(keys) do if type(k) == "string" then sum = sum + v else sum = sum + #v end end
print("text", count, total, #upper, sum)
