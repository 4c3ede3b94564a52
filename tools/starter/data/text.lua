-- A text printer on the bitmap font Font.bmp: one row of 6x8-unit cells for
-- the characters from " " (32) to "_" (95), in character order. Lower-case
-- letters print as capitals; other characters print as "?".
--   text.draw(screen, "SCORE \$score\", x, y [, colour])
local text = { W = 6, H = 8 }
local font
local src, dst = { 0, 0, text.W, text.H }, { 0, 0 }  -- reused: drawing makes no garbage

function text.load(name)
  font = pbm.load(name)
end

-- Draws `s` with its top left corner at (x, y); `colour` (0xRRGGBB) recolours
-- the ink, palette entry 1 of the font. Returns the x after the last letter.
function text.draw(screen, s, x, y, colour)
  font:setColorIndex(1, colour or 0xFFFFFF)
  s = tostring(s):upper()
  dst[2] = y
  for i = 1, #s do
    local c = s:byte(i)
    if c < 32 or c > 95 then c = 63 end
    if c != 32 then
      src[1], dst[1] = (c - 32) * text.W, x
      screen.draw(font, src, dst)
    end
    x = $ + text.W
  end
  return x
end

-- The width of `s` in units.
function text.width(s)
  return #tostring(s) * text.W
end

return text
