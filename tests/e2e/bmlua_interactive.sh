# bmlua names the dialect in its version line and, on a terminal, edits lines
# and recalls them from the history (readline), as Debian's lua5.1 does.
set -euo pipefail
: "${BMLUA:?set by CTest}"
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$("$BMLUA" -v 2>&1)
case "$version" in "Brindlemark script language (Lua 5.1.5 "*) ;; *) fail "bmlua -v: [$version]" ;; esac

# On a pseudo-terminal (script(1)): Up recalls the last line, Left moves
# back inside the line being typed. Each line waits for the one before.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
echo 'set enable-bracketed-paste off' >"$home/.inputrc"
out=$( (printf 'print(6*7)\n'; sleep 0.5; printf '\033[A\n'; sleep 0.5; printf 'print(1)\033[D0\n'; sleep 0.5
  printf 'os.exit()\n'; sleep 0.5) | HOME=$home INPUTRC=$home/.inputrc TERM=xterm timeout 20 script -qfec "$BMLUA" /dev/null | tr -d '\r')
[ "$(grep -cx '42' <<<"$out")" -eq 2 ] || fail "Up did not repeat the last line: [$out]"
grep -qx '10' <<<"$out" || fail "Left did not move back in the line: [$out]"
grep -qF "Brindlemark script language" <<<"$out" || fail "no banner: [$out]"
