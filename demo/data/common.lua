-- What both halves agree on: the size of the world, the modes and the
-- messages between the states.
--
-- Messages are short lines of text: a letter, then numbers split by spaces.
--   client -> server   "i<held> <pressed>"   the button masks, when they change
--   server -> client   "s<mode> <frame> <x> <y> <dir> <step> <score> <lives> <best> <blink>
--                       <n> <x> <y> ... <m> <x> <y> ..."   the state, every frame
--                      "e<event>"            start, gem, hit, over, best, title
local common = {
  WORLD_W = 640, WORLD_H = 480,   -- script units; a whole number of 32-unit tiles
  SCREEN_W = 320, SCREEN_H = 240,
  TITLE = 0, PLAY = 1, OVER = 2,
  SAVE_FILE = "best.dat",
  SAVE_MAGIC = "BMHI",
}

-- Every number in a message, in order.
function common.numbers(msg)
  local list = {}
  for n in msg:gmatch("%-?%d+") do
    list[#list + 1] = tonumber(n)
  end
  return list
end

-- The shortest signed distance from a to b on a wrapping axis of length size.
function common.delta(a, b, size)
  local d = (b - a) % size
  if d > size / 2 then d = d - size end
  return d
end

return common
