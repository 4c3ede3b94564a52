# The Windows and the Linux interpreter agree: bmluac.exe writes the same
# bytes as bmluac for the same sources, each bmlua runs the other's chunks,
# and numbers print alike (long is 32 bits on Win64 and Microsoft's C runtime
# formats numbers its own way unless told otherwise).
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
: "${BMLUAC_NATIVE:?set by CTest}" "${BMLUA_NATIVE:?set by CTest}"
[ -x "$BMLUAC_NATIVE" ] && [ -x "$BMLUA_NATIVE" ] || fail "no native build at $(dirname "$BMLUAC_NATIVE")"

write numbers.lua <<'LUA'
local values = { 2^40, -2^40, 2^53, 2^63, -2^63, 1e20, 1e-5, 123456789012, 1/3, -0.0, 1/0, -1/0, 0.1, 255.5 }
for _, v in ipairs(values) do
  print(v, tostring(v), string.format("%d|%i|%5.2f|%g|%e|%x|%X|%o|%.14g", v % 2^52, -v % 2^31, v, v, v,
    v % 2^32, v % 2^32, v % 2^32, v))
end
print(string.format("%5s|%-5s|%q|%c", "ab", "cd", "a\0b\r\n", 65), 12 & 10, 12 | 3, ~12, 1 << 31, -1 >> 28)
print(tonumber("0x7fffffff"), tonumber("  1e3 "), tonumber("1e400"), math.floor(-3.5), math.fmod(-7, 3))
LUA
for src in "$fixture/numbers.lua" "$E2E_SOURCE_DIR"/../lang/*.lua "$E2E_SOURCE_DIR"/../../demo/data/*.lua; do
  name=$(basename "$src" .lua)
  cp "$src" "$fixture/src.lua"
  (cd "$fixture" && "$BMLUAC_NATIVE" -o linux.luac src.lua && "$BMLUAC" -o windows.luac src.lua) ||
    fail "$name: a compiler refused it"
  cmp -s "$fixture/linux.luac" "$fixture/windows.luac" || fail "$name: the chunks differ"
done

(cd "$fixture" && "$BMLUAC_NATIVE" -o linux.luac numbers.lua && "$BMLUAC" -o windows.luac numbers.lua)
want=$(cd "$fixture" && "$BMLUA_NATIVE" numbers.lua)
for run in "$BMLUA numbers.lua" "$BMLUA linux.luac" "$BMLUA_NATIVE windows.luac"; do
  got=$(cd "$fixture" && $run | tr -d '\r')
  [ "$got" = "$want" ] || fail "$run printed:
$got
expected:
$want"
done
echo ok
