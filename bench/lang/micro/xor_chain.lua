-- One statement, ten times per pass, a million passes, each on the result of
-- the one before; compare against and.lua (independent statements) and empty.lua.
local a, b = 1, 12345
for i = 1, 1000000 do
  a = a ^^ b a = a ^^ b a = a ^^ b a = a ^^ b a = a ^^ b
  a = a ^^ b a = a ^^ b a = a ^^ b a = a ^^ b a = a ^^ b
end
print(a)
