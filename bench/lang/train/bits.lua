-- Training only (profile-guided build): the dialect's bitwise operators in
-- hashing, packing and masks, beside ordinary arithmetic.
local h = 2166136261
for i = 1, 200000 do
  h = (h ^^ (i & 0xFF)) * 16777619 % 4294967296
  h = h ^^ (h >> 13)
end
local packed = 0
for i = 1, 200000 do
  local r, g, b = i & 0xFF, (i >> 3) & 0xFF, (i * 7) & 0xFF
  local c = (r << 16) | (g << 8) | b
  packed = (packed + ((c >> 8) & 0xFF) + (~c & 0xF)) % 1000003
end
local mask, ones = 0, 0
for i = 0, 31 do mask = mask | (1 << i); if mask & (1 << math.floor(i / 2)) ~= 0 then ones = ones + 1 end end
print("bits", h, packed, ones)
