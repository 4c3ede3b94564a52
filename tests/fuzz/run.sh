#!/usr/bin/env bash
# A fuzzing campaign on both targets: builds them with clang (build-fuzz/),
# writes the seeds, and runs each target for a number of executions spread
# over parallel jobs, then sums the executions and lists what was found.
#   tests/fuzz/run.sh [EXECUTIONS_PER_TARGET]      default 10000000
# Environment: JOBS (parallel jobs per target, default 6), TARGETS (default
# "fuzz_compile fuzz_load"), BUILD (default build-fuzz).
# Exits non-zero when a job reported a crash, a leak or a sanitizer error.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
executions=${1:-10000000}
jobs=${JOBS:-6}
targets=${TARGETS:-"fuzz_compile fuzz_load"}
build=${BUILD:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DBM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_compile fuzz_load fuzz_seeds >/dev/null

fuzz_dir=$build/tests/fuzz
failed=0
for target in $targets; do
  kind=${target#fuzz_}
  work=$fuzz_dir/campaign/$kind
  rm -rf "$work/artifacts" "$work"/fuzz-*.log  # the corpus grows from campaign to campaign
  mkdir -p "$work/corpus" "$work/artifacts"
  start=$(date +%s)
  # In -jobs mode every job writes fuzz-<n>.log into the working directory.
  (cd "$work" && "$fuzz_dir/$target" -jobs="$jobs" -workers="$jobs" -runs=$(((executions + jobs - 1) / jobs)) \
     -max_len=2048 -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$work/artifacts/" corpus "$fuzz_dir/seeds/$kind" >/dev/null 2>&1) || true
  done_runs=$(cat "$work"/fuzz-*.log | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{s += $1} END {print s + 0}')
  finished=$({ grep -l '^Done [0-9]* runs' "$work"/fuzz-*.log || true; } | wc -l)
  reports=$({ grep -l -E '^==[0-9]+==ERROR|runtime error:|SUMMARY: |deadly signal|does not load again' \
              "$work"/fuzz-*.log || true; } | wc -l)
  artifacts=$(find "$work/artifacts" -type f | wc -l)
  echo "$target: $done_runs executions by $finished of $jobs jobs in $(( $(date +%s) - start )) s;" \
       "$reports jobs with reports, $artifacts artifacts (in $work)"
  [ "$reports" -eq 0 ] && [ "$artifacts" -eq 0 ] && [ "$finished" -eq "$jobs" ] || failed=1
done
exit $failed
