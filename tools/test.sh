#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build
# (unit, language and end-to-end tests, and the Lua 5.1 test suite when it
# sits beside the checkout in ../shared/lua5.1-tests), the Windows build's
# tests under Wine, a short run of the compiler and loader fuzzers, then the
# unit, language and end-to-end tests (and the suite) again built with AddressSanitizer
# and UndefinedBehaviorSanitizer; last, the layout of the C++ and shellcheck
# on the shell scripts. The builds make every warning an error (BM_WERROR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh
jobs=$(nproc)
tools/include-graph.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBM_WERROR=ON >/dev/null
suite=$(sed -n 's/^BM_LUA51_TESTS:PATH=//p' build/CMakeCache.txt)
[ -f "$suite/all.lua" ] || echo "Lua 5.1 test suite not found at $suite: its files are skipped"
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
tools/test-win64.sh

JOBS=2 tests/fuzz/run.sh 20000

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBM_SANITIZE=ON -DBM_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs" --target unit_tests bmlua bmluac brindlemark x11_close_window
# The end-to-end tests too: the real executable, built with the sanitizers,
# on every fixture game but those that time the game (labelled timing).
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L 'unit|lang|lua51|e2e' -LE timing)

# Style: our C++ as .clang-format lays it out, and our shell scripts without
# the warnings of shellcheck (.shellcheckrc; from the top, so the source= paths hold).
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
git ls-files -z -- '*.sh' '*.bash' | xargs -0 shellcheck -S warning
