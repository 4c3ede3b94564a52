-- Counting in globals (OP_SETGLOBAL of a present global, patch 0089).
count, total = 0, 0
function bump(x) count = count + 1; total = total + x end
for i = 1, 1000000 do bump(i % 10) end
print(count, total)
