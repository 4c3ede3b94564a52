-- string.format writes its plain "%d" and "%s" items without sprintf; they
-- must come out as the same items with a width of 1 or a precision of 99
-- (which still go through sprintf) do, for every kind of argument.
dofile("harness.lua")

local numbers = {0, -0, 1, -1, 9, 10, -10, 0.5, -0.5, 1.5, -2.5, 7.9, -7.9,
  2^31 - 1, 2^31, -2^31, -2^31 - 1, 2^32, 2^53, -2^53, 2^62, 2^63, -2^63,
  2^64, 1e300, -1e300, 1 / 0, -1 / 0, 0 / 0, "42", " 0x10 ", "-3.5"}
local rows = {}
for _, n in ipairs(numbers) do
  rows[#rows + 1] = {"%d of " .. tostring(n), n, string.format("%1d", n)}
end
cases("plain %d", rows, function(row) return string.format("%d", row[2]) end)

local strings = {"", "a", "abc", "a\0b", "\0", ("x"):rep(99), ("x"):rep(98) .. "\0", 12, -0, 1.5,
  1e100, 2^53}
rows = {}
for _, s in ipairs(strings) do
  rows[#rows + 1] = {"%s of " .. #tostring(s) .. " bytes", s, string.format("%.99s", s)}
end
cases("plain %s", rows, function(row) return string.format("%s", row[2]) end)

cases("items", {
  {"mixed", {"item-%d:%s", 42, "ab"}, "item-42:ab"},
  {"negative", {"%d|%i", -7, -8}, "-7|-8"},
  {"truncates", {"%d %d", 3.99, -3.99}, "3 -3"},
  {"long string keeps its zeros", {"%s", ("y"):rep(100) .. "\0z"}, ("y"):rep(100) .. "\0z"},
  {"beside flags", {"%5d|%-3d|%s|%5s", 1, 2, "c", "d"}, "    1|2  |c|    d"},
  {"percent", {"%d%%%s", 5, "x"}, "5%x"},
  {"not a number", {"%d", "x"}, "error: bad argument #2 to '?' (number expected, got string)"},
  {"not a string", {"%s", {}}, "error: bad argument #2 to '?' (string expected, got table)"},
  {"no value", {"%s %d", "a"}, "error: bad argument #3 to '?' (no value)"},
}, function(row)
  local ok, v = pcall(string.format, unpack(row[2]))
  if ok then return v end
  return "error: " .. v
end)

finish()
