-- Training only (profile-guided build): a game-like mix of objects with
-- methods, vectors, lists that grow and shrink, and closures as callbacks.
local Entity = {}
Entity.__index = Entity
function Entity.new(x, y, kind)
  return setmetatable({ x = x, y = y, vx = (x % 7) - 3, vy = (y % 5) - 2, kind = kind, hp = 10 }, Entity)
end
function Entity:step(dt)
  self.x = self.x + self.vx * dt
  self.y = self.y + self.vy * dt
  if self.x < 0 or self.x > 640 then self.vx = -self.vx end
  if self.y < 0 or self.y > 480 then self.vy = -self.vy end
end
function Entity:near(other, r)
  local dx, dy = self.x - other.x, self.y - other.y
  return dx * dx + dy * dy < r * r
end

local world, events = {}, {}
local function on(name, f) events[name] = events[name] or {}; table.insert(events[name], f) end
local function emit(name, ...) local l = events[name] if l then for i = 1, #l do l[i](...) end end end
local hits = 0
on("hit", function(a, b) hits = hits + 1; a.hp = a.hp - 1 end)
on("hit", function(a, b) b.hp = b.hp - 1 end)

for i = 1, 400 do world[i] = Entity.new((i * 37) % 640, (i * 91) % 480, i % 3) end
for frame = 1, 300 do
  for i = 1, #world do world[i]:step(0.5) end
  for i = 1, #world, 8 do
    local a = world[i]
    for j = i + 1, math.min(i + 24, #world) do
      if a:near(world[j], 12) then emit("hit", a, world[j]) end
    end
  end
  for i = #world, 1, -1 do
    if world[i].hp <= 0 then table.remove(world, i) end
  end
  while #world < 400 do world[#world + 1] = Entity.new(frame % 640, (frame * 3) % 480, frame % 3) end
end
print("game", hits, #world)
