#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo game in demo/.
# With no display it says so; with --xvfb it runs the demo in a virtual X
# server for a few seconds and saves a screenshot to out/demo.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target brindlemark
game="$top/build/brindlemark"

if [ "${1:-}" = "--xvfb" ]; then
  mkdir -p out
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  # A virtual display has no sound card either: mix into the void unless told otherwise.
  (cd demo && DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$game") &
  pid=$!
  sleep "${2:-5}"
  DISPLAY=$display import -window root out/demo.png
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
