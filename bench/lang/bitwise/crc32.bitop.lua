-- CRC-32 (table-driven) over 200 KB, five times.
local bit = require("bit")
local band, bxor, rshift, bnot = bit.band, bit.bxor, bit.rshift, bit.bnot
local T = {}
for i = 0, 255 do
  local c = i
  for _ = 1, 8 do
    if band(c, 1) == 1 then c = bxor(rshift(c, 1), 0xEDB88320) else c = rshift(c, 1) end
  end
  T[i] = c
end
local data = {}
for i = 1, 200000 do data[i] = band(i * 7 + rshift(i, 3), 255) end
local crc
for round = 1, 5 do
  local c = 0xFFFFFFFF
  for i = 1, #data do c = bxor(T[band(bxor(c, data[i]), 0xFF)], rshift(c, 8)) end
  crc = bnot(c)
end
if crc < 0 then crc = crc + 4294967296 end
print(string.format("crc32 %.0f", crc))
