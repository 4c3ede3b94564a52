# The demo game starts headless, its states greet each other, and a desktop
# quit ends it normally.
. "$E2E_DIR/lib.sh"
cp -r "$E2E_DIR/../../demo/." "$fixture/"
run_headless 2
expect_status 0
expect_err ""
expect_out_has "server: ready"
expect_out_has "client: frame 0 message from the server: welcome"
