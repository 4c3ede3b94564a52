-- Recursion: naive Fibonacci.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local sum = 0
for i = 1, 3 do sum = sum + fib(26 + i) end
print(string.format("fib %.0f", sum))
