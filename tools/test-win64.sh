#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win64/ and runs their tests
# under Wine (tests/win64). The native build in build/ must exist: the tests
# compare its bmlua and bmluac with the Windows ones. Where Wine cannot run
# (tools/setup-win64.sh made no prefix) the tests are skipped with one line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBM_WERROR=ON -DBM_NATIVE_BUILD="$top/build" >/dev/null
cmake --build build-win64 -j"$jobs"
tools/dist-win64.sh --built
if [ ! -f .deps/win64-wine/.stamp ]; then
  echo "windows: tests skipped: Wine cannot run on this machine"
  exit 0
fi
status=0
(cd build-win64 && ctest --output-on-failure -j"$jobs") || status=$?
WINEPREFIX=$top/build-win64/wine-shared wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
