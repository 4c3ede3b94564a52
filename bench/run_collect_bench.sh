#!/usr/bin/env bash
# The two-state full collection at 1, 5, 10 and 20 MB of live heap per
# state (bench_collect, collect_heap.lua), in one run, round by round in
# turn: the runtime's interpreter with its per-state mimalloc heaps, the
# same with the C library's allocator, stock Lua 5.1.5 (built here from the
# same tarball, `make posix`) and Lua 5.4 (Debian's liblua5.4-dev), and with
# a third argument the interpreter of another build (before a change). Prints
# the median time of one frame's two collections in ms and the ratios.
#   bench/run_collect_bench.sh [BUILD] [ROUNDS] [BEFORE_BUILD]
#   (default build-release, 3 rounds)
# Benchmark only: apt-get install liblua5.4-dev for the Lua 5.4 column.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build-release}
rounds=${2:-3}
before=${3:-}
cmake --build "$build" --target bench_collect >/dev/null
[ -z "$before" ] || cmake --build "$before" --target bench_collect >/dev/null
ours=$build/bench/bench_collect
stock_dir=$build/bench-stock-lua
if [ ! -f "$stock_dir/lua-5.1.5/src/liblua.a" ]; then
  mkdir -p "$stock_dir"
  tar xzf "$top/.deps/lua5.1_5.1.5.orig.tar.gz" -C "$stock_dir"
  make -s -C "$stock_dir/lua-5.1.5" posix >/dev/null 2>&1
fi
s=$stock_dir/lua-5.1.5
g++ -O2 -DBM_STOCK_LUA -I"$s/src" -I"$s/etc" "$here/bench_collect.cpp" "$s/src/liblua.a" -lm -ldl \
  -o "$build/bench/bench_collect_stock"
have54=0
if [ -f /usr/include/lua5.4/lua.hpp ]; then
  g++ -O2 -DBM_STOCK_LUA -I/usr/include/lua5.4 "$here/bench_collect.cpp" -llua5.4 -o "$build/bench/bench_collect_54"
  have54=1
fi
heap=$here/collect_heap.lua
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# This machine's load moves memory-bound figures by half again: say what it was.
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| MB per state | live MB (both) | ms mimalloc heaps | ms C library | ms stock 5.1.5 | ms Lua 5.4 | ours / stock | ours / 5.4 | mimalloc / C library |${before:+ ms before | ours / before |}"
echo "|---|---|---|---|---|---|---|---|---|${before:+---|---|}"
for mb in 1 5 10 20; do
  : >"$build/bench/collect.$mb"
  for ((r = 0; r < rounds; r++)); do
    {
      echo "ours $("$ours" "$heap" "$mb" 20)"
      echo "malloc $("$ours" "$heap" "$mb" 20 --malloc)"
      echo "stock $("$build/bench/bench_collect_stock" "$heap" "$mb" 20)"
      if [ $have54 = 1 ]; then echo "lua54 $("$build/bench/bench_collect_54" "$heap" "$mb" 20)"; fi
      if [ -n "$before" ]; then echo "before $("$before/bench/bench_collect" "$heap" "$mb" 20)"; fi
    } >>"$build/bench/collect.$mb"
  done
  f=$build/bench/collect.$mb
  o=$(awk '$1 == "ours" { print $2 }' "$f" | median)
  m=$(awk '$1 == "malloc" { print $2 }' "$f" | median)
  st=$(awk '$1 == "stock" { print $2 }' "$f" | median)
  l4=$(awk '$1 == "lua54" { print $2 }' "$f" | median)
  b=$(awk '$1 == "before" { print $2 }' "$f" | median)
  live=$(awk '$1 == "ours" { print $3; exit }' "$f")
  awk -v mb="$mb" -v live="$live" -v o="$o" -v m="$m" -v s="$st" -v l="${l4:-0}" -v b="${b:-0}" 'BEGIN {
    l4 = "-"; r4 = "-"
    if (l > 0) { l4 = sprintf("%.1f", l); r4 = sprintf("%.2f", o / l) }
    printf "| %d | %s | %.1f | %.1f | %.1f | %s | %.2f | %s | %.2f |", mb, live, o, m, s, l4, o / s, r4, o / m
    if (b > 0) printf " %.1f | %.2f |", b, o / b
    printf "\n" }'
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
