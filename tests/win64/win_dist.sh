# The zip as a player meets it: unpacked into a folder whose name has a
# space, in a Wine prefix that has none of the build's files, a run of its
# starter opens the demo (so every DLL it needs is in the zip); Escape ends
# it. The texts a player opens have Windows' line ends.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
: "${DIST_ZIP:?set by CTest}"
[ -f "$DIST_ZIP" ] || fail "no $DIST_ZIP (tools/dist-win64.sh makes it)"
player="$fixture/My Games"
mkdir -p "$player"
unzip -q "$DIST_ZIP" -d "$player"
folder="$player/brindlemark-win64"
for f in brindlemark.exe SDL.dll SDL_mixer.dll "Play Demo.bat" README.txt licences/libsdl1.2.txt demo/Config.lua \
  demo/data/init.lua demo/data/Music/demo.ogg; do
  [ -f "$folder/$f" ] || fail "the zip lacks $f"
done
grep -q $'\r$' "$folder/README.txt" || fail "README.txt has Unix line ends"
grep -q 'LESSER GENERAL PUBLIC LICENSE' "$folder/licences/libsdl1.2.txt" || fail "no LGPL text for SDL"

start_xvfb
# What a double-click does: the shell starts the batch file from its folder.
(cd "$folder" && SDL_AUDIODRIVER=dummy "$WIN64_DIR/wine.sh" cmd /c "Play Demo.bat" >/dev/null 2>&1)
win=$(wait_window "Brindlemark Demo") || fail "the starter opened no demo window"
sleep 1.5
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key --delay 60 Escape
for _ in $(seq 100); do
  xdotool search --name "^Brindlemark Demo\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --name "^Brindlemark Demo\$" >/dev/null 2>&1 && fail "Escape did not end the demo"
echo ok
