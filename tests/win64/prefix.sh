#!/usr/bin/env bash
# prefix.sh TEMPLATE DEST: a Wine prefix at DEST made from the prepared one at
# TEMPLATE (tools/setup-win64.sh makes it): hard links to its files, real
# copies of the registry files, which Wine rewrites.
set -euo pipefail
template=$1 dest=$2
[ -f "$template/.stamp" ] || { echo "no prepared Wine prefix at $template; run tools/setup.sh" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$dest"
cp -al "$template/." "$dest/"
for f in "$template"/*.reg; do
  rm -f "$dest/${f##*/}"
  cp -p "$f" "$dest/"
done
