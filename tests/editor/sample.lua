-- The dialect's forms, one or more per line, for the grammar test.
for i = 1, 10 do if i % 2 == 0 then continue end break 2 end
local m = (a & 0xFF) | b ^^ c << 2 >> 1 ~= ~d and !e != f
x, y = $2, $1 + $
print("Score: \$score + 1\ pts\x41\u20AC", 'no \$ here', "bad \x4")
--[==[ a long
comment ]==] local s = [[raw \$x\]]
function GAME:Think() net.send("i\$input.buttons\") end
