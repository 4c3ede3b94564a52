# Without a "Loading" image in any data folder the game ends at once.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
default_config
idle_game
rm "$fixture/data/Loading.bmp"
run_headless 10
expect_status 1
expect_err_raw $'Could not find image \'Loading\'\n'
