#!/usr/bin/env bash
# Builds BUILD (default build-release, a Release build) with a profile-guided
# interpreter, in two stages in the same folder (the profile names the
# sources by their place): an instrumented bmlua runs the training scripts
# of bench/lang/train and the language tests, then everything is built with
# that profile. The benchmark scripts of bench/lang are not trained on, so
# they measure it held out.
#   tools/pgo-build.sh [BUILD]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-release}")
jobs=${JOBS:-6}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBM_LUA_PROFILE=generate >/dev/null
cmake --build "$build" -j"$jobs" --target bmlua
rm -rf "$build/lua-profile" "$build/lua-profile-trained"
for f in "$top"/bench/lang/train/*.lua; do "$build/bmlua" "$f" >/dev/null; done
(cd "$top/tests/lang" && for f in *.lua; do
  [ "$f" = harness.lua ] || "$build/bmlua" "$f" >/dev/null
done)
mv "$build/lua-profile" "$build/lua-profile-trained"
cmake -S "$top" -B "$build" -DBM_LUA_PROFILE="$build/lua-profile-trained" >/dev/null
cmake --build "$build" -j"$jobs"
echo "pgo-build: $build has the profile-guided interpreter"
