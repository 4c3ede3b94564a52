# Sourced in place of the end-to-end tests' lib.sh when they run the Windows
# build under Wine: the same helpers, with each test in a Wine prefix of its
# own (Wine binds a prefix to the first X display it meets, and the tests run
# side by side, each on its own display), SDL's windib video driver where a
# window is wanted, and the CR of the CR LF line ends dropped from what the
# helpers read back. Wine does not pass SIGTERM on to the game: a test that
# needs a normal end quits through the window (Escape) instead.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_SOURCE_DIR/lib.sh"

WINEPREFIX=$(mktemp -d)
export WINEPREFIX SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-windib}
"$WIN64_DIR/prefix.sh" "$BM_WINE_TEMPLATE" "$WINEPREFIX"

eval "$(declare -f cleanup | sed '1s/^cleanup/e2e_cleanup/')"
cleanup() {
  e2e_cleanup
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}

# The first program in a new prefix also starts Wine's own services, and they
# inherit its standard error: a line of Wine's ("wine: ...", such as a crash
# report of one of those services) is shown in the test's log and left out of
# what the test compares. A crash of the game itself still shows in $status.
drop_cr() {
  if grep -q '^wine: ' "$fixture/.err"; then
    echo "note: Wine printed: $(grep '^wine: ' "$fixture/.err")" >&2
    sed -i '/^wine: /d' "$fixture/.err"
    err=$(cat "$fixture/.err")
    err_raw=$(cat "$fixture/.err"; echo .)
    err_raw=${err_raw%.}
  fi
  out=${out//$'\r'/}
  err=${err//$'\r'/}
  err_raw=${err_raw//$'\r'/}
}
# A game's first start in a new prefix also starts Wine's own services: a few
# seconds more than the limit a test gives a native run.
eval "$(declare -f run_headless | sed '1s/^run_headless/e2e_run_headless/')"
run_headless() {
  e2e_run_headless $((${1:-20} + 8))
  drop_cr
}
eval "$(declare -f wait_game | sed '1s/^wait_game/e2e_wait_game/')"
wait_game() {
  e2e_wait_game $((${1:-10} + 8)) "${2:-}"
  drop_cr
}
