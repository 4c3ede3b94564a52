-- What both halves agree on: the size of the world, the modes and the
-- messages between the states.
--
-- Messages are short lines of text: a letter, then numbers split by spaces.
--   client -> server   "i<held> <pressed>"   the button masks, when they change
--   server -> client   "s<mode> <frame> <x> <y> <dir> <step> <score> <lives> <best> <blink>
--                       <level> <pause> <n> <x> <y> ... <m> <x> <y> <wake> ..."
--                                            the state, every frame
--                      "t<rank> <score> <level> ..."   the high scores, best first,
--                                            and the place just won (0: none)
--                      "e<event>"            start, gem, hit, level, over, best, title
local common = {
  WORLD_W = 640, WORLD_H = 480,   -- script units; a whole number of 80-unit tiles
  SCREEN_W = 320, SCREEN_H = 240,
  TITLE = 0, PLAY = 1, OVER = 2,
  SCORES_FILE = "scores.dat", SCORES_MAGIC = "BMHS", SCORES_KEPT = 5,
  SAVE_FILE = "best.dat", SAVE_MAGIC = "BMHI",   -- the best score of older versions
  -- The pond of each ground tile: an ellipse, as drawn by demo/assets.
  TILE = 80, POND_X = 34.5, POND_Y = 30.5, POND_RX2 = 300, POND_RY2 = 110,
  -- Sparks: how many start, the most there can be, frames before a new one
  -- moves, how far from the hero they appear, their speed (units a frame)
  -- at level 1, its growth per level and its limit, and how fast they turn.
  SPARKS = 5, SPARKS_MAX = 10, SPARK_WAKE = 75, SPARK_AWAY = 200,
  SPARK_SPEED = 0.9, SPARK_SPEEDUP = 0.15, SPARK_SPEED_MAX = 2.4, SPARK_TURN = 0.08,
  GEM_POINTS = 5,                 -- and a point for every second alive
  HIT_PAUSE = 30,                 -- frames the world stands still after a hit
  LEVEL_FRAMES = 500,             -- 10 seconds a level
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
