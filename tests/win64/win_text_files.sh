# Text-mode files on Windows: the file library writes CR LF line ends to a
# text file and none to a binary one, reads both back as written, and
# IO.READ + IO.WRITE opens for reading only, as on Linux, in binary mode for
# a binary file. print's lines end
# in CR LF too.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
mkdir -p "$fixture/base"
printf 'kept\nas is\n' >"$fixture/base/old.txt"
printf 'x\r\ny' >"$fixture/base/old.dat"
GAME_EXTRA='
if SERVER then
  local f = io.open("notes.txt", IO.WRITE) f:putstr("one\ntwo\n") f:close()
  f = io.open("notes.bin", IO.WRITE) f:putstr("one\ntwo\n") f:close()
  f = io.open("forced.txt", IO.WRITE + 8) f:putstr("one\ntwo\n") f:close()
  local got = {}
  for line in io.open("notes.txt", IO.READ):lines() do got[#got + 1] = line end
  f = io.open("notes.txt", IO.READ) got[#got + 1] = f:getstr(100) f:close()
  f = io.open("notes.bin", IO.READ) got[#got + 1] = f:getstr(100) f:close()
  f = io.open("old.txt", IO.READ + IO.WRITE)
  f:putstr("lost")
  f:seek(0, SEEK.SET)
  got[#got + 1] = f:getstr(100)
  f:close()
  f = io.open("old.dat", IO.READ + IO.WRITE) got[#got + 1] = f:getstr(100) f:close()
  print(string.format("%q", table.concat(got, "|")))
  error("done", 0)
end' idle_game
run_headless 10
expect_status 1
expect_out_has '"one|two|one\
two\
|one\
two\
|kept\
as is\
|x\ry"'
[ "$(od -An -c "$fixture/base/notes.txt" | tr -s ' ')" = " o n e \r \n t w o \r \n" ] ||
  fail "notes.txt holds: $(od -c "$fixture/base/notes.txt")"
cmp -s <(printf 'one\ntwo\n') "$fixture/base/notes.bin" || fail "notes.bin holds: $(od -c "$fixture/base/notes.bin")"
cmp -s <(printf 'one\ntwo\n') "$fixture/base/forced.txt" || fail "forced.txt holds: $(od -c "$fixture/base/forced.txt")"
cmp -s <(printf 'kept\nas is\n') "$fixture/base/old.txt" || fail "old.txt was written: $(od -c "$fixture/base/old.txt")"
grep -q $'"one|two|one\\\\\r$' "$fixture/.out" || fail "print did not end its lines in CR LF: $(od -c "$fixture/.out" | head)"
echo ok
