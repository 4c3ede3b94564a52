#!/usr/bin/env bash
# Compares bmlua with stock Lua 5.1.5 (built here from the same tarball with
# upstream flags), Debian's lua5.1 with lua-bitop, and lua5.3.
#   bench/lang/run.sh [--quick]      --quick skips the callgrind counts
# Environment: BMLUA (default build/bmlua), RUNS (timed runs, default 5),
# STOCK_DIR (where stock 5.1.5 is built, default build/bench-stock-lua).
# Needs valgrind, and lua5.1, lua-bitop, lua5.3 for their columns
# (apt-get install lua5.1 lua-bitop lua5.3); missing interpreters are skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
bmlua=${BMLUA:-$top/build/bmlua}
runs=${RUNS:-5}
stock_dir=${STOCK_DIR:-$top/build/bench-stock-lua}
callgrind=1
[ "${1:-}" = "--quick" ] && callgrind=0

[ -x "$bmlua" ] || { echo "no bmlua at $bmlua; build first or set BMLUA" >&2; exit 1; }
stock=$stock_dir/lua-5.1.5/src/lua
if [ ! -x "$stock" ]; then
  mkdir -p "$stock_dir"
  tar xzf "$top/.deps/lua5.1_5.1.5.orig.tar.gz" -C "$stock_dir"
  make -s -C "$stock_dir/lua-5.1.5" posix >/dev/null
fi
have() { command -v "$1" >/dev/null 2>&1; }
bitop=""; have lua5.1 && lua5.1 -e 'require "bit"' 2>/dev/null && bitop=lua5.1
lua53=""; have lua5.3 && lua53=lua5.3

# median over RUNS runs of the process's CPU time (user + system) in
# milliseconds; on a shared machine it varies far less than wall time
median_ms() {
  local k TIMEFORMAT='%3U %3S'
  for ((k = 0; k < runs; k++)); do
    { time "$@" >/dev/null; } 2>&1 | awk '{ printf "%d\n", ($1 + $2) * 1000 }'
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*refs: *//p' | tr -d ,
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
agree() {  # name, then checksum outputs that must all be equal
  local name=$1 first=$2; shift 2
  for c in "$@"; do
    [ "$c" = "$first" ] || { echo "checksum mismatch in $name: '$first' vs '$c'" >&2; exit 1; }
  done
}

echo "## General scripts (bmlua against stock 5.1.5)"
echo "| script | checksum | Ir bmlua | Ir stock | Ir change | ms bmlua | ms stock | ms lua5.1 | ms lua5.3 |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "$here"/general/*.lua; do
  n=$(basename "$f" .lua)
  sum=$("$bmlua" "$f")
  agree "$n" "$sum" "$("$stock" "$f")" ${bitop:+"$(lua5.1 "$f")"} ${lua53:+"$(lua5.3 "$f")"}
  ir_bm=-; ir_st=-; change=-
  if [ $callgrind = 1 ]; then
    ir_bm=$(instructions "$bmlua" "$f"); ir_st=$(instructions "$stock" "$f")
    change=$(awk -v a="$ir_bm" -v b="$ir_st" 'BEGIN { printf "%+.2f%%", (a / b - 1) * 100 }')
  fi
  echo "| $n | $sum | $ir_bm | $ir_st | $change | $(median_ms "$bmlua" "$f") | $(median_ms "$stock" "$f") |" \
       "${bitop:+$(median_ms lua5.1 "$f")} | ${lua53:+$(median_ms lua5.3 "$f")} |"
done

echo
echo "## Bitwise scripts (bmlua with its operators, lua5.1 with bit.*, lua5.3 native)"
echo "| script | checksum | ms bmlua | ms lua5.1+bitop | ms lua5.3 | bmlua/bitop | bmlua/5.3 | Ir bmlua | Ir lua5.3 |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "$here"/bitwise/*.lua; do
  case $f in *.bitop.lua | *.53.lua) continue ;; esac
  n=$(basename "$f" .lua)
  fb=$here/bitwise/$n.bitop.lua; f3=$here/bitwise/$n.53.lua
  sum=$("$bmlua" "$f")
  agree "$n" "$sum" ${bitop:+"$(lua5.1 "$fb")"} ${lua53:+"$(lua5.3 "$f3")"}
  t_bm=$(median_ms "$bmlua" "$f"); t_b=-; t_3=-; r_b=-; r_3=-
  [ -n "$bitop" ] && { t_b=$(median_ms lua5.1 "$fb"); r_b=$(ratio "$t_bm" "$t_b"); }
  [ -n "$lua53" ] && { t_3=$(median_ms lua5.3 "$f3"); r_3=$(ratio "$t_bm" "$t_3"); }
  ir_bm=-; ir_3=-
  if [ $callgrind = 1 ]; then
    ir_bm=$(instructions "$bmlua" "$f")
    [ -n "$lua53" ] && ir_3=$(instructions lua5.3 "$f3")
  fi
  echo "| $n | $sum | $t_bm | $t_b | $t_3 | $r_b | $r_3 | $ir_bm | $ir_3 |"
done

if [ $callgrind = 1 ]; then
  echo
  echo "## One statement (instructions per statement, loop overhead subtracted)"
  empty=$(instructions "$bmlua" "$here/micro/empty.lua")
  add=$(instructions "$bmlua" "$here/micro/add.lua")
  band=$(instructions "$bmlua" "$here/micro/and.lua")
  awk -v e="$empty" -v a="$add" -v b="$band" 'BEGIN {
    pa = (a - e) / 1e7; pb = (b - e) / 1e7
    printf "a = b + c: %.1f   a = b & c: %.1f   ratio %.3f\n", pa, pb, pb / pa }'
fi
