-- Strings: formatting, concatenation, search and substitution.
local parts, total = {}, 0
for i = 1, 40000 do
  local s = string.format("item-%d:%s", i, string.rep("ab", i % 5))
  parts[#parts + 1] = s
  local a, b = string.find(s, "b:", 1, true)
  total = total + #s + (a or 0)
end
local text = table.concat(parts, ",")
local replaced, n = string.gsub(text, "item%-(%d+)", "%1")
total = total + #replaced + n
for w in string.gmatch(string.sub(text, 1, 200000), "%d+") do total = total + #w end
print(string.format("strings %.0f", total))
