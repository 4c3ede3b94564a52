#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo game in demo/.
# With no display it says so; with --xvfb [SECONDS] it runs the demo in a
# virtual X server for a few seconds and saves a screenshot to out/demo.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target brindlemark bmlua bmluac
game="$top/build/brindlemark"

# A machine without a sound device (a server, a container, a virtual display)
# plays into SDL's silent driver instead of stopping at "Error opening audio".
if [ -z "${SDL_AUDIODRIVER:-}" ] && [ ! -e /dev/snd ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  echo "No sound device found: playing without sound (SDL_AUDIODRIVER=dummy)." >&2
  export SDL_AUDIODRIVER=dummy
fi

if [ "${1:-}" = "--xvfb" ]; then
  mkdir -p out
  displayfile=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$displayfile" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
  for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
  display=:$(head -n 1 "$displayfile")
  (cd demo && DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} exec "$game") &
  pid=$!
  sleep "${2:-5}"
  # The game's own window (any top-level window with a name), else the whole screen.
  window=$(DISPLAY=$display xdotool search --maxdepth 1 --name . 2>/dev/null | head -n 1 || true)
  DISPLAY=$display import -window "${window:-root}" out/demo.png
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "Screenshot saved to out/demo.png"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "No display can be opened (DISPLAY is '${DISPLAY:-}'); run 'tools/run-demo.sh --xvfb' for a virtual one." >&2
  exit 1
fi
cd demo && exec "$game"
