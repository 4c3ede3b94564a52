#!/usr/bin/env bash
# Proves that the include graph of src/ has no cycle. A module is a name's .h
# and .cpp together (config.h and config.cpp are "config"), so a .cpp that
# includes a header whose module includes it back is a cycle too: this finds
# upward edges as well as header loops. With -v, prints the edges.
set -euo pipefail
cd "$(dirname "$0")/../src"

edges() {
  local file dir name target
  find . \( -name '*.h' -o -name '*.cpp' \) -print | sort | while IFS= read -r file; do
    dir=$(dirname "$file")
    name=${file#./}
    name=${name%.*}
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while IFS= read -r target; do
      # A quoted include is found next to the file, else from src/.
      if [ -f "$dir/$target" ]; then target=$dir/$target; fi
      target=${target#./}
      target=${target%.*}
      if [ "$target" != "$name" ]; then printf '%s %s\n' "$name" "$target"; fi
    done
  done
}

graph=$(edges | sort -u)
if [ "${1:-}" = "-v" ]; then printf '%s\n' "$graph"; fi
# tsort names every loop it meets on standard error and fails.
if ! loops=$(printf '%s\n' "$graph" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  printf '%s\n' "$loops" >&2
  echo "include-graph: src/ has an include cycle (listed above)" >&2
  exit 1
fi
echo "include-graph: $(printf '%s\n' "$graph" | wc -l) edges between the modules of src/, no cycle"
