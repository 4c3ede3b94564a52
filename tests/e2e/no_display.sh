# With no display and no video driver chosen, SDL would draw the game as
# characters on the terminal: the game ends with a clear message instead. A
# text-mode driver that the person chose still runs.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
idle_game

# run_without_display SECONDS [VAR=VALUE...]
run_without_display() {
  local limit=$1
  shift
  set +e
  (cd "$fixture" && env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$@" \
    timeout --preserve-status -k 5 "$limit" "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err" </dev/null)
  status=$?
  set -e
  err=$(cat "$fixture/.err")
}

run_without_display 10
expect_status 1
expect_err "No display: set DISPLAY, or SDL_VIDEODRIVER=dummy to run without one"

run_without_display 10 DISPLAY=:no-such-display
expect_status 1
expect_err "No display: set DISPLAY, or SDL_VIDEODRIVER=dummy to run without one"

run_without_display 2 SDL_VIDEODRIVER=caca TERM=xterm
expect_status 0
