#!/usr/bin/env bash
# Runtime benchmarks, run with SDL's dummy drivers on the real executable:
#   idle     empty callbacks at 50 Hz: CPU time used per second of real time
#   garbage  a Think that builds and drops 1 MB of small tables every frame:
#            game steps per second
# Usage: bench/run_runtime_bench.sh [SECONDS] (default 10). Builds brindlemark
# in build/ first when BRINDLEMARK is not set.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
if [ -z "${BRINDLEMARK:-}" ]; then
  cmake --build "$top/build" --target brindlemark -j4 >/dev/null
  BRINDLEMARK="$top/build/brindlemark"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# game NAME THINK_BODY INIT_BODY: a fixture whose client and server both run it;
# at shutdown each state prints how many steps it ran.
game() {
  mkdir -p "$work/$1/data"
  echo 'Keyboard = {}' >"$work/$1/Config.lua"
  printf '2 2\n102030 405060\n01\n10\n' | perl "$top/tests/e2e/bmp8.pl" "$work/$1/data/Loading.bmp"
  cat >"$work/$1/data/init.lua" <<LUA
local steps = 0
local p = newproxy(true)
getmetatable(p).__gc = function() print((CLIENT and "client" or "server") .. " steps " .. steps) end
GAME = { proxy = p }
function GAME:Init() $3 end
function GAME:Think() steps = steps + 1 $2 end
function GAME:Draw(screen) end
function GAME:NetRecv() end
LUA
}

# run NAME: runs the fixture for $seconds, then asks it to quit (SIGTERM).
# Prints the real time and the CPU time of each thread (main first), in s.
run() {
  local pid start end tick cpu=()
  tick=$(getconf CLK_TCK)
  start=$(date +%s.%N)
  (cd "$work/$1" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$BRINDLEMARK" >"$work/$1.out" 2>"$work/$1.err") &
  pid=$!
  sleep "$seconds"
  for t in /proc/$pid/task/*; do
    cpu+=("$(awk -v k="$tick" '{printf "%.2f", ($14 + $15) / k}' "$t/stat")")
  done
  kill -TERM "$pid"
  wait "$pid" || true
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", b - a}')" "${cpu[@]}"
}

# report NAME REAL CPU...: one line of figures.
report() {
  local name=$1 real=$2 steps
  shift 2
  steps=$(awk '/client steps/ {print $3}' "$work/$name.out")
  awk -v name="$name" -v r="$real" -v n="$steps" -v threads="$*" 'BEGIN {
    k = split(threads, c, " "); total = 0; detail = ""
    for (i = 1; i <= k; i++) { total += c[i]; detail = detail sprintf("%s%.1f%%", i > 1 ? " + " : "", 100 * c[i] / r) }
    printf "%-8s %.1f s, CPU %.2f s = %.2f%% of one core (threads: %s), %.1f steps/s\n", name ":", r, total, 100 * total / r, detail, n / r }'
}

game idle "" ""
# shellcheck disable=SC2046  # run prints the figures as separate words
report idle $(run idle)

# 1 MB per frame in each state, counted by the collector itself at start-up.
game garbage '
  local t = {}
  for i = 1, per_frame do t[i] = { i } end
  t = nil' '
  collectgarbage("collect")
  local before = collectgarbage("count")
  local t = {}
  for i = 1, 10000 do t[i] = { i } end
  local per_table = (collectgarbage("count") - before) * 1024 / 10000
  per_frame = math.ceil(1048576 / per_table)
  if CLIENT then print("tables per frame " .. per_frame .. " (" .. per_table .. " bytes each)") end'
# shellcheck disable=SC2046
report garbage $(run garbage)
grep "tables per frame" "$work/garbage.out" | sed 's/^/         /'
