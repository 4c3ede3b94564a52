-- The live heap of a game state for the collection benchmark: tables,
-- strings and closures, built among garbage and then churned the way a game
-- replaces its objects, a frame at a time. bench_collect runs it in two
-- states, frame by frame in turn, as the runtime does. Runs on 5.1 and 5.4.
local live, n = {}, 0
local seed = 42
local function random(k)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % k + 1
end
local function object(i)
  local kind = i % 3
  if kind == 0 then
    return { x = i, y = i * 2, name = "obj" .. i, tags = { i, i + 1 } }
  elseif kind == 1 then
    return string.rep("s", 20 + i % 40) .. i
  else
    local v = i
    return function() return v end
  end
end
HEAP = live
-- One frame of building: 2000 more live objects among garbage. True once
-- there are as many live objects as stock 5.1.5 counts as mb MB (5400 a
-- MB): the same objects in every interpreter, whose counts differ.
function build(mb)
  local garbage
  for k = 1, 2000 do
    n = n + 1
    live[n] = object(n)
    garbage = { object(n + 1), object(n + 2) }
  end
  collectgarbage("collect")
  return n >= mb * 5400
end
-- One frame of play: a twentieth of the objects replaced by new ones.
function churn()
  for k = 1, math.floor(n / 20) do live[random(n)] = object(random(1000000)) end
end
