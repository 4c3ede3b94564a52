#!/usr/bin/env bash
# Runs one file of the Lua 5.1 test suite through bmlua as the suite's README
# says: in a temporary copy of the suite (some files write files), with a
# libs/P1 folder beside them. The dialect numbers VARARG 43 (the bitwise
# instructions come before it), so the one pattern of code.lua that finds a
# VARARG by its stock byte is given the new byte in the copy.
#   tests/lua51/run_test.sh BMLUA SUITE_DIR NAME
set -euo pipefail
bmlua=$1
suite=$2
name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$suite"/. "$work"
chmod -R u+w "$work"
mkdir -p "$work/libs/P1"
sed -i 's/a1:gsub("e%z\\128\\2/a1:gsub("k%z\\128\\2/' "$work/code.lua"
cd "$work"
timeout 120 "$bmlua" "$name.lua"
