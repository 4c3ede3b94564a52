# Paths on Windows: a backslash separates folders as a slash does, and what
# would leave the game folder (a drive letter, a leading backslash, a share,
# "..") is refused. Windows' device names are never regular files: reading
# one finds nothing. Links (reparse points) on the way are not followed: a
# folder linked to one outside the game folder is neither read nor written
# (Wine shows a Unix link to a folder as one).
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
mkdir -p "$fixture/base/saves" "$fixture/data/maps"
printf 'north\n' >"$fixture/data/maps/one.txt"
outside=$WINEPREFIX/outside   # removed with the prefix
mkdir -p "$outside"
printf 'secret' >"$outside/secret.txt"
ln -s "$outside" "$fixture/data/linked"
ln -s "$outside" "$fixture/base/away"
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
  got[#got + 1] = tostring((io.open("linked/secret.txt", IO.READ):tell()))
  got[#got + 1] = tostring(io.exists("linked\\secret.txt"))
  f = io.open("away/new.dat", IO.WRITE) f:putstr("escaped") f:close()
  print(table.concat(got, " "))
  error("done", 0)
end' idle_game
run_headless 10
expect_status 1
[ "$out" = "kept north refused false refused false refused false refused false refused false refused false false nil false nil false nil false nil nil false" ] ||
  fail "stdout: [$out]; stderr: [$err]"
[ -e "$outside/new.dat" ] && fail "a save went through a link out of the game folder"
[ "$(cat "$fixture/base/saves/slot.dat")" = kept ] || fail "the save is not in base/saves"
echo ok
