# Paths on Windows: a backslash separates folders as a slash does, and what
# would leave the game folder (a drive letter, a leading backslash, a share,
# "..") is refused. Windows' device names are never regular files: reading
# one finds nothing.
. "$E2E_DIR/lib.sh"
default_config
mkdir -p "$fixture/base/saves" "$fixture/data/maps"
printf 'north\n' >"$fixture/data/maps/one.txt"
GAME_EXTRA='
if SERVER then
  local got = {}
  local f = io.open("saves\\slot.dat", IO.WRITE) f:putstr("kept") f:close()
  got[#got + 1] = io.open("saves/slot.dat", IO.READ):getstr(10)
  got[#got + 1] = io.open("maps\\one.txt", IO.READ):getstr(5)
  for _, p in ipairs({ "C:\\x.dat", "c:x.dat", "\\x.dat", "\\\\host\\share\\x.dat", "saves\\..\\..\\x.dat",
                       "saves\\slot.dat:stream" }) do
    local ok, err = pcall(io.open, p, IO.WRITE)
    got[#got + 1] = ok and ("allowed " .. p) or "refused"
    got[#got + 1] = tostring(io.exists(p))
  end
  for _, p in ipairs({ "NUL", "con.txt", "saves\\aux", "COM1.dat" }) do
    got[#got + 1] = tostring(io.exists(p))
    got[#got + 1] = tostring((io.open(p, IO.READ):tell()))
  end
  print(table.concat(got, " "))
  error("done", 0)
end' idle_game
run_headless 10
expect_status 1
[ "$out" = "kept north refused false refused false refused false refused false refused false refused false false nil false nil false nil false nil" ] ||
  fail "stdout: [$out]; stderr: [$err]"
[ "$(cat "$fixture/base/saves/slot.dat")" = kept ] || fail "the save is not in base/saves"
echo ok
