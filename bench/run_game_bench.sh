#!/usr/bin/env bash
# The fixture game of a plausible real game, on SDL's dummy drivers: each
# state keeps HEAP MB of live objects (tables, strings, closures; a fiftieth
# replaced every frame), as stock 5.1.5 counts them: 5400 objects a MB (5 MB
# is 28000 of them, 10 MB 54000), the same number for every executable, as
# an interpreter with other overheads counts the same objects otherwise, and the client draws 2000 16x16 sprites with
# screen.draw every frame at scale 2. For each heap size, each executable
# runs the game for SECONDS in turn (one run, side by side), then is asked to
# quit with SIGTERM. Reports drawn frames per second, game steps per second
# and the CPU share of one core: of all the process's threads, and of its
# main thread alone.
#   bench/run_game_bench.sh [SECONDS] [HEAPS] [EXECUTABLE...]
# Defaults: 10 s, heaps "5 10", the executable of build-release/ (or build/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
heaps=${2:-"5 10"}
shift 2 || shift $#
executables=("$@")
if [ ${#executables[@]} -eq 0 ]; then
  for b in "$top/build-release" "$top/build"; do
    [ -x "$b/brindlemark" ] && { executables=("$b/brindlemark"); break; }
  done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# game HEAP: the fixture in $work/game-HEAP.
game() {
  local dir=$work/game-$1
  mkdir -p "$dir/data"
  echo 'Render = { Resolution = { 1280 } }' >"$dir/Config.lua"
  printf '2 2\n102030 405060\n01\n10\n' | perl "$top/tests/e2e/bmp8.pl" "$dir/data/Loading.bmp"
  # A 16x16 disc on the colour key (black), in eight colours.
  { echo "16 16"; echo "000000 ff0000 00ff00 0000ff ffff00 ff00ff 00ffff 808080 ffffff"
    for y in $(seq 0 15); do
      row=""
      for x in $(seq 0 15); do
        dx=$((x * 2 - 15)); dy=$((y * 2 - 15))
        if [ $((dx * dx + dy * dy)) -gt 225 ]; then row+=0; else row+=$((1 + (x + y) % 8)); fi
      done
      echo "$row"
    done; } | perl "$top/tests/e2e/bmp8.pl" "$dir/data/Sprite.bmp"
  cat >"$dir/data/init.lua" <<LUA
local live, n, steps, drawn = {}, 0, 0, 0
local seed = 42
local function random(k)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % k + 1
end
local function object(i)
  local kind = i % 3
  if kind == 0 then return { x = i, y = i * 2, name = "obj" .. i, tags = { i, i + 1 } }
  elseif kind == 1 then return string.rep("s", 20 + i % 40) .. i
  else local v = i return function() return v end end
end
local p = newproxy(true)
getmetatable(p).__gc = function()
  print((CLIENT and "client" or "server") .. " steps " .. steps .. " drawn " .. drawn)
end
GAME = { proxy = p }
function GAME:Init()
  if CLIENT then self.sprite = pbm.load("Sprite") end
  repeat
    for k = 1, 2000 do n = n + 1 live[n] = object(n) end
    collectgarbage("collect")
  until n >= $1 * 5400
  print("ready")
end
function GAME:Think()
  steps = steps + 1
  if CLIENT and steps % 5 == 0 then print("at " .. steps .. " " .. drawn) end
  for k = 1, math.floor(n / 50) do live[random(n)] = object(random(1000000)) end
end
function GAME:Draw(screen)
  drawn = drawn + 1
  local s = self.sprite
  for i = 1, 2000 do screen.draw(s, nil, { (i * 37 + steps) % 310, (i * 53) % 230 }) end
end
function GAME:NetRecv() end
LUA
}

# cpu PID: the CPU seconds of all its threads so far, and of its main thread.
cpu() {
  local tick total=0 t
  tick=$(getconf CLK_TCK)
  for t in "/proc/$1/task/"*; do total=$(awk -v k="$tick" -v b="$total" '{printf "%.3f", b + ($14 + $15) / k}' "$t/stat"); done
  echo "$total $(awk -v k="$tick" '{printf "%.3f", ($14 + $15) / k}' "/proc/$1/task/$1/stat")"
}

# last_at FILE: "steps drawn" of the game's last report.
last_at() { grep '^at ' "$1" | tail -1 | cut -d' ' -f2-; }

# run EXE HEAP: "drawn-fps steps-per-second cpu-share main-thread-share" over $seconds, from
# two seconds after both states have built their heaps. (stdbuf: a runtime
# whose standard output is not line-buffered of its own.)
run() {
  local dir=$work/game-$2 pid start end cpu0 cpu1 at0 at1 k
  : >"$dir/out"
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec stdbuf -oL "$1" >"$dir/out" 2>"$dir/err") &
  pid=$!
  for ((k = 0; k < 600; k++)); do
    [ "$(grep -c ready "$dir/out" || true)" -ge 2 ] && break
    sleep 0.05
  done
  sleep 2
  start=$(date +%s.%N); cpu0=$(cpu "$pid"); at0=$(last_at "$dir/out")
  sleep "$seconds"
  end=$(date +%s.%N); cpu1=$(cpu "$pid"); at1=$(last_at "$dir/out")
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v a="$start" -v b="$end" -v c0="$cpu0" -v c1="$cpu1" -v at0="$at0" -v at1="$at1" 'BEGIN {
    split(at0, p, " "); split(at1, q, " "); split(c0, u, " "); split(c1, v, " "); r = b - a
    printf "%.1f %.1f %.0f%% %.0f%%\n", (q[2] - p[2]) / r, (q[1] - p[1]) / r, 100 * (v[1] - u[1]) / r, 100 * (v[2] - u[2]) / r }'
}

# This machine's load moves memory-bound figures by half again: say what it was.
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| heap per state | executable | drawn frames/s | steps/s | CPU, all threads (one core) | main thread |"
echo "|---|---|---|---|---|---|"
for heap in $heaps; do
  game "$heap"
  for exe in "${executables[@]}"; do
    echo "| $heap MB | $exe | $(run "$exe" "$heap" | sed 's/ / | /g') |"
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
