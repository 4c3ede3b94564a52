# The demo game starts headless, reads its (absent) best score, and a desktop
# quit ends it normally.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
cp -r "$E2E_DIR/../../demo/." "$fixture/"
rm -f "$fixture"/base/*.dat  # scores saved by a local run of the demo
run_headless 2
expect_status 0
expect_err ""
expect_out_has "best score 0"
