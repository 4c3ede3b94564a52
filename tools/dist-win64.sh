#!/usr/bin/env bash
# Makes dist/brindlemark-win64.zip: the Windows runtime, the DLLs it needs
# with their licences, the demo game, a players' README and the starter that
# a double-click runs. Installs and cross-builds what is missing first;
# with --built it only packs what build-win64/ holds (tools/test-win64.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ "${1:-}" != --built ]; then
  tools/setup.sh
  cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-win64 -j"$(nproc)" --target brindlemark >/dev/null
fi

prefix=$top/.deps/win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/brindlemark-win64
mkdir -p "$root/licences" "$root/demo/base"
x86_64-w64-mingw32-strip -o "$root/brindlemark.exe" build-win64/brindlemark.exe
# The DLLs the programs load, as the build copied them beside brindlemark.exe.
for dll in build-win64/*.dll; do
  x86_64-w64-mingw32-strip -o "$root/${dll##*/}" "$dll"
done
cp "$prefix"/licences/*.txt "$root/licences/"
for dsc in .deps/win64-src/*.dsc; do
  sed -n 's/^Source: //p; s/^Version: //p' "$dsc" | paste -sd' '
done | sort >"$root/licences/versions.txt"
cp -R demo/Config.lua demo/data "$root/demo/"
# Windows' own line ends for the texts a player opens or runs.
for text in README.txt "Play Demo.bat"; do
  sed 's/$/\r/' "tools/win64/$text" >"$root/$text"
done
sed -i 's/$/\r/' "$root/licences/versions.txt"

mkdir -p dist
rm -f dist/brindlemark-win64.zip
(cd "$stage" && zip -qr -X "$top/dist/brindlemark-win64.zip" brindlemark-win64)
echo "dist/brindlemark-win64.zip: $(du -h dist/brindlemark-win64.zip | cut -f1)"
