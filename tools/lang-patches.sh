#!/usr/bin/env bash
# The interpreter patch workflow.
#   tools/lang-patches.sh unpack DIR   pristine Lua 5.1.5 in DIR as a git tree, one commit per patch of lang/
#   tools/lang-patches.sh export DIR   turns the commits of DIR back into lang/NNNN-*.patch
# Edit in DIR with ordinary git (commit --amend, rebase -i, new commits); each commit is one patch,
# its message the patch's header.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tarball="$top/.deps/lua5.1_5.1.5.orig.tar.gz"
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '2,6p' "$0"; exit 2; }

case "$cmd" in
unpack)
  [ -e "$dir" ] && { echo "$dir exists; pick a new folder" >&2; exit 1; }
  "$top/tools/setup.sh"
  mkdir -p "$dir"
  tar xzf "$tarball" -C "$dir" --strip-components=1
  cd "$dir"
  git init -q
  git add -A
  git -c user.name=upstream -c user.email=upstream@localhost commit -q -m "Lua 5.1.5"
  git tag upstream
  shopt -s nullglob
  for p in "$top"/lang/*.patch; do
    git am -q --keep-cr "$p" || { echo "patch $p does not apply; see git am --show-current-patch" >&2; exit 1; }
  done
  echo "unpacked into $dir with $(git rev-list --count upstream..HEAD) patches applied"
  ;;
export)
  cd "$dir"
  git diff --quiet && git diff --cached --quiet || { echo "$dir has uncommitted changes; commit them first" >&2; exit 1; }
  rm -f "$top"/lang/*.patch
  git format-patch -q --no-signature --zero-commit --no-stat -o "$top/lang" upstream..HEAD
  ls "$top"/lang/*.patch 2>/dev/null || echo "no patches"
  ;;
*) sed -n '2,6p' "$0"; exit 2 ;;
esac
