#!/usr/bin/env bash
# new-game.sh DIR: makes a starter game in DIR (a new or empty folder) that
# runs at once: Config.lua, data/init.lua with the client's and the server's
# GAME, the text printer data/text.lua with its font, the rectangle helper
# data/draw.lua, and the Loading image. The images are drawn by
# tools/starter/make_images.lua. Builds bmlua and brindlemark when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-}
if [ -z "$dir" ] || [ $# -ne 1 ]; then
  echo "usage: tools/new-game.sh DIR   (DIR: a new or empty folder)" >&2
  exit 2
fi
if [ -e "$dir" ] && { [ ! -d "$dir" ] || [ -n "$(ls -A "$dir")" ]; }; then
  echo "new-game: $dir already exists and is not an empty folder; nothing written" >&2
  exit 1
fi

bmlua=${BMLUA:-$top/build/bmlua}
game=${BRINDLEMARK:-$top/build/brindlemark}
if [ ! -x "$bmlua" ] || [ ! -x "$game" ]; then
  "$top/tools/setup.sh"
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" -j"$(nproc)" --target brindlemark bmlua bmluac
fi

mkdir -p "$dir/data" "$dir/base"
cp "$top/tools/starter/Config.lua" "$dir/"
cp "$top/tools/starter/data/"*.lua "$dir/data/"
"$bmlua" "$top/tools/starter/make_images.lua" "$dir/data"
dir=$(cd "$dir" && pwd)
cat <<MSG
A new game is in $dir. Start it with:
    cd $dir && $game
Then edit data/init.lua (the game), data/text.lua (the printer) and
data/draw.lua (rectangles); Config.lua holds the keys and the window size.
MSG
