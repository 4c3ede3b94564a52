# Without an audio device the runtime does not run: "Error opening audio: "
# with SDL's reason and a line break, status 1, before any script runs.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
GAME_EXTRA='print("scripts ran")'
idle_game
set +e
(cd "$fixture" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver DISPLAY='' \
  timeout --preserve-status 10 "$BRINDLEMARK" >"$fixture/.out" 2>"$fixture/.err")
status=$?
set -e
err=$(cat "$fixture/.err")
err_raw=$(cat "$fixture/.err"; echo .)
err_raw=${err_raw%.}
expect_status 1
case "$err_raw" in "Error opening audio: "?*$'\n') ;; *) fail "stderr was [$err_raw]" ;; esac
[ ! -s "$fixture/.out" ] || fail "scripts ran: $(cat "$fixture/.out")"
