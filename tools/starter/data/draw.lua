-- Filled rectangles from one tiny image: Block.bmp is 32x32 units of palette
-- entry 1. Setting that entry to the wanted colour just before drawing paints
-- the block in it, and a source rectangle larger than the image repeats the
-- image, so one screen.draw fills a rectangle of any size.
--   draw.rect(screen, x, y, w, h, 0xRRGGBB)
local draw = {}
local block
local src, dst = { 0, 0, 0, 0 }, { 0, 0 }

function draw.load(name)
  block = pbm.load(name)
end

function draw.rect(screen, x, y, w, h, colour)
  block:setColorIndex(1, colour)
  src[3], src[4] = w, h
  dst[1], dst[2] = x, y
  screen.draw(block, src, dst)
end

return draw
