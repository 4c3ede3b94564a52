-- Objects: classes through __index tables, method calls, field reads and
-- writes with string keys, an inherited method, pairs and ipairs over
-- records, table.insert and a few string functions.
local Vec = {}
Vec.__index = Vec
function Vec.new(x, y) return setmetatable({x = x, y = y}, Vec) end
function Vec:add(o) return Vec.new(self.x + o.x, self.y + o.y) end
function Vec:dot(o) return self.x * o.x + self.y * o.y end
function Vec:scale(s) self.x = self.x * s; self.y = self.y * s; return self end

local Body = {}
Body.__index = Body
function Body.new(id) return setmetatable({id = id, pos = Vec.new(id, -id), vel = Vec.new(1, 2), mass = id % 7 + 1}, Body) end
function Body:step(dt)
  local p, v = self.pos, self.vel
  p.x = p.x + v.x * dt
  p.y = p.y + v.y * dt
  if p.x > 100 then v.x = -v.x end
  if p.y < -100 then v.y = -v.y end
end
function Body:energy() return 0.5 * self.mass * self.vel:dot(self.vel) end
local Heavy = setmetatable({}, {__index = Body})
Heavy.__index = Heavy
function Heavy.new(id) local b = Body.new(id); b.mass = b.mass * 10; return setmetatable(b, Heavy) end

local bodies = {}
for i = 1, 200 do table.insert(bodies, i % 4 == 0 and Heavy.new(i) or Body.new(i)) end
local total = 0
for frame = 1, 1000 do
  for _, b in ipairs(bodies) do b:step(0.1) end
  local e = 0
  for i = 1, #bodies do e = e + bodies[i]:energy() end
  total = (total + e) % 1000003
  local acc = Vec.new(0, 0)
  for i = 1, #bodies, 5 do acc = acc:add(bodies[i].pos):scale(0.5) end
  total = total + acc:dot(acc) % 7
end

local counts, names = {}, {}
for i = 1, 120000 do
  local name = "k" .. (i % 97)
  counts[name] = (counts[name] or 0) + 1
end
for k, v in pairs(counts) do names[#names + 1] = k; total = total + v * #k end
table.sort(names)
local line = table.concat(names, " ")
for i = 1, 60000 do
  local a = i % #line + 1
  total = total + string.byte(line, a) + #string.sub(line, a, a + 5)
  local s = string.format("%s=%d", names[i % #names + 1], i)
  if string.find(s, "=1", 1, true) then total = total + 1 end
end
print(string.format("objects %.0f", total))
