-- One statement, ten times per pass, a million passes; compare against empty.lua.
local a, b, c = 0, 12345, 678
for i = 1, 1000000 do
      
      
end
print(a)
