-- CRC-32 (table-driven) over 200 KB, five times.
local T = {}
for i = 0, 255 do
  local c = i
  for _ = 1, 8 do
    if c & 1 == 1 then c = (c >> 1) ~ 0xEDB88320 else c = c >> 1 end
  end
  T[i] = c
end
local data = {}
for i = 1, 200000 do data[i] = (i * 7 + (i >> 3)) & 255 end
local crc
for round = 1, 5 do
  local c = 0xFFFFFFFF
  for i = 1, #data do c = T[(c ~ data[i]) & 0xFF] ~ (c >> 8) end
  crc = ~c & 0xFFFFFFFF
end
print(string.format("crc32 %.0f", crc))
