# A game sees the runtime's tables walk in the order they were built in, and
# its integer arguments go to the nearest integer: each state compares BTN
# and the metatables of its object types with tables it builds itself in the
# described order, and checks a few conversions and an argument error.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='
local function walk(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  return table.concat(keys, " ")
end
local function built(first_index, names)
  local t = {}
  if first_index then t.__index = t end
  for i, name in ipairs(names) do t[name] = i end
  return t
end
local function compare(what, got, want)
  print(what .. (walk(got) == walk(want) and " in order" or " out of order: " .. walk(got)))
end
local role = CLIENT and "client" or "server"
compare(role .. " FILE*", getmetatable(io.open("absent", IO.READ)),
        built(true, {"__gc", "close", "lines", "getnum", "getstr", "putnum", "putstr", "seek", "tell"}))
print(role .. " sub " .. string.sub("abcdef", 2.7) .. " select " .. select(2.5, "a", "b", "c")
      .. " format " .. string.format("%d", 2.7))
if CLIENT then
  compare("BTN", BTN, built(false, {"UP", "DOWN", "LEFT", "RIGHT", "JUMP", "SHOOT", "PREVWEAPON",
                                    "NEXTWEAPON", "ITEMS", "MAP", "CHECK", "OK", "QUIT", "CHAT", "LOG", "SCORE"}))
  local img = pbm.create(2, 2)
  compare("SDL_Surface", getmetatable(img), built(true, {"__gc", "w", "h", "detail", "getPixels",
                                                         "getColorIndex", "setColorIndex", "save"}))
  local map = img:getPixels()
  compare("PixelMap", getmetatable(map), built(true, {"__gc", "finish", "getColorIndex", "getRGB",
                                                      "setColorIndex"}))
  map:setColorIndex(1, 0, 7)
  print("pixel " .. map:getColorIndex(0.7, 0))
  local _, err = pcall(function() map:setColorIndex("x", 0, "z") end)
  print(err:match("bad argument.*"))
  map:finish()
end'
idle_game
run_headless 2
expect_status 0
expect_err ""
[ "$out" = "client FILE* in order
client sub cdef select b format 2
BTN in order
SDL_Surface in order
PixelMap in order
pixel 7
bad argument #1 to 'setColorIndex' (number expected, got string)
server FILE* in order
server sub cdef select b format 2" ] || fail "stdout: [$out]"
