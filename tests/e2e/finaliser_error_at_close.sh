# A finaliser that raises an error while the states close at the end of the
# game is reported as one in the frame's collection is: "Client: " or
# "Server: " and the message, no traceback, status 1. The closing goes on: the
# remaining finalisers run and both states close, so the saves they hold open
# are written out. Only the first error of the game's end is reported.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"

# Each state keeps a save open, which the closing writes out.
saves='
kept = io.open(CLIENT and "client.txt" or "server.txt", IO.WRITE)
kept:putstr("saved")'

# at_close STATE NAME BODY: Lua text giving STATE ("CLIENT" or "SERVER") a
# global NAME whose finaliser runs BODY. Its four lines follow the saves, so a
# first one's finaliser is on line 11 of init.lua.
at_close() {
  printf '\nif %s then\n  %s = newproxy(true)\n  getmetatable(%s).__gc = function() %s end\nend' "$1" "$2" "$2" "$3"
}

# run_case NAME EXTRA: an idle game with the saves and EXTRA appended to
# init.lua (its line 6 is the first of the appended text, which the saves
# take to line 8), quit by SIGTERM after 2 s. The status is 1, the message
# carries no traceback, and both states' saves are written out.
run_case() {
  reset_fixture
  default_config
  GAME_EXTRA="$saves$2" idle_game
  run_headless 2
  [ "$status" -eq 1 ] || fail "$1: status $status; stderr [$err_raw]"
  split_traceback
  [ -z "$traceback" ] || fail "$1: unexpected traceback [$traceback]"
  for f in client server; do
    [ "$(cat "$fixture/base/$f.txt" 2>/dev/null)" = saved ] || fail "$1: the $f's open save was not written out"
  done
}

# check NAME EXTRA EXPECTED_MESSAGE: run_case, and the message is EXPECTED_MESSAGE.
check() {
  run_case "$1" "$2"
  [ "$message" = "$3" ] || fail "$1: message was [$message], expected [$3]; stderr [$err_raw]"
}

# Wine does not pass the desktop's quit (SIGTERM) on to the game.
if [ -z "${E2E_NO_SIGNALS:-}" ]; then
  check "client" "$(at_close CLIENT KEEP 'error("boom at close")')" "Client: data/init.lua:11: boom at close"
  check "server" "$(at_close SERVER KEEP 'error("boom at close")')" "Server: data/init.lua:11: boom at close"
  check "error object" "$(at_close CLIENT KEEP 'error({})')" "Client: (error object is a table value)"
  # Both finalisers run, in whichever order the collector takes them; the
  # first to fail is the one reported. The server still closes after them.
  run_case "two failing" "$(at_close CLIENT A 'print("A") error("A fails", 0)')$(
    at_close CLIENT B 'print("B") error("B fails", 0)')$(at_close SERVER S 'print("server closed")')"
  case "$out" in
    $'A\nB\nserver closed') first=A ;;
    $'B\nA\nserver closed') first=B ;;
    *) fail "two failing: stdout was [$out]" ;;
  esac
  [ "$message" = "Client: $first fails" ] || fail "two failing: message was [$message]; stderr [$err_raw]"
  # The same with a fatal error of the runtime's own (an include of a missing
  # file) as one of the two: still only the first is reported.
  run_case "error and include" "$(at_close CLIENT A 'print("A") error("A fails", 0)')$(
    at_close CLIENT B 'print("B") include("missing.lua")')"
  case "$out" in
    $'A\nB') expected="Client: A fails" ;;
    $'B\nA') expected="data/init.lua:15: cannot open missing.lua: No such file or directory" ;;
    *) fail "error and include: stdout was [$out]" ;;
  esac
  [ "$message" = "$expected" ] || fail "error and include: message was [$message]; stderr [$err_raw]"
fi

# The game already ended with another fatal error: that one is what is
# reported, with its traceback, and the errors at close (one raised by the
# finaliser, one by a file it includes) add nothing.
reset_fixture
default_config
write data/broken.lua <<<'local x = nil; x.y = 1'
GAME_EXTRA="
if SERVER then function GAME:Think() error('late', 0) end end
$(at_close CLIENT A 'print("A") error("boom at close")')$(at_close CLIENT B 'print("B") include("broken.lua")')" idle_game
run_headless 10
expect_status 1
split_traceback
[ "$traceback" = $'stack traceback:\n\t[C]: in function \'error\'\n\tdata/init.lua:7: in function <data/init.lua:7>' ] ||
  fail "after a fatal error: stderr [$err_raw]"
[ "$message" = "Server: late" ] || fail "after a fatal error: message was [$message]; stderr [$err_raw]"
[ "$(sort <<<"$out")" = $'A\nB' ] || fail "after a fatal error: the client's finalisers did not run: stdout [$out]"
echo ok
