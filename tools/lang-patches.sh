#!/usr/bin/env bash
# The interpreter patch workflow.
#   tools/lang-patches.sh unpack DIR   pristine Lua 5.1.5 in DIR as a git tree, one commit per patch of lang/series
#   tools/lang-patches.sh export DIR   turns the commits of DIR back into lang/NNNN-*.patch and lang/series
# Edit in DIR with ordinary git (commit --amend, rebase -i, new commits); each commit is one patch,
# its message the patch's header. Export rewrites only the files whose content changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tarball="$top/.deps/lua5.1_5.1.5.orig.tar.gz"
series="$top/lang/series"
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '2,6p' "$0"; exit 2; }

# The patch file names of the series, in order (blank lines and # comments skipped).
series_names() {
  sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$series"
}

# True when patch file $2 exists and is commit $1: the same subject and message,
# and applied to the commit's parent it gives the commit's tree. A file written
# by hand need not be byte for byte what format-patch writes; it is then kept.
same_patch() {
  local made=$1 file=$2 commit=$3
  [ -e "$file" ] || return 1
  cmp -s "$made" "$file" && return 0
  local index="$tmp/index"
  rm -f "$index"
  GIT_INDEX_FILE=$index git read-tree "$commit^" &&
    GIT_INDEX_FILE=$index git apply --cached "$file" 2>/dev/null &&
    [ "$(GIT_INDEX_FILE=$index git write-tree)" = "$(git rev-parse "$commit^{tree}")" ] &&
    same_message "$file" "$commit"
}

# True when patch file $1 carries commit $2's message.
same_message() {
  git mailinfo "$tmp/msg" "$tmp/diff" <"$1" >"$tmp/info"
  [ "$(sed -n 's/^Subject: //p' "$tmp/info")" = "$(git log -1 --format=%s "$2")" ] &&
    [ "$(git stripspace <"$tmp/msg")" = "$(git log -1 --format=%b "$2" | git stripspace)" ]
}

case "$cmd" in
unpack)
  [ -e "$dir" ] && { echo "$dir exists; pick a new folder" >&2; exit 1; }
  "$top/tools/setup.sh"
  mkdir -p "$dir"
  tar xzf "$tarball" -C "$dir" --strip-components=1
  cd "$dir"
  git init -q
  # Each commit carries its patch number as a note; amend and rebase keep it.
  git config notes.rewriteRef refs/notes/commits
  git add -A
  git -c user.name=upstream -c user.email=upstream@localhost commit -q -m "Lua 5.1.5"
  git tag upstream
  while read -r name; do
    p="$top/lang/$name"
    git am -q --keep-cr "$p" || { echo "patch $p does not apply; see git am --show-current-patch" >&2; exit 1; }
    git notes add -m "${name%%-*}" HEAD
  done < <(series_names)
  echo "unpacked into $dir with $(git rev-list --count upstream..HEAD) patches applied"
  ;;
export)
  cd "$dir"
  git diff --quiet && git diff --cached --quiet || { echo "$dir has uncommitted changes; commit them first" >&2; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # A commit keeps the number in its note; a new one (no note) takes the first free
  # number after the commit before it. `git notes add -f -m NNNN` picks one by hand.
  declare -A taken=()
  for c in $(git rev-list --reverse upstream..HEAD); do
    n=$(git notes show "$c" 2>/dev/null | head -n1 || true)
    [ -n "$n" ] && taken[$((10#$n))]=1
  done
  prev=0
  names=()
  declare -A commits=()
  for c in $(git rev-list --reverse upstream..HEAD); do
    n=$(git notes show "$c" 2>/dev/null | head -n1 || true)
    if [ -n "$n" ]; then
      n=$((10#$n))
    else
      n=$((prev + 1))
      while [ -n "${taken[$n]:-}" ]; do n=$((n + 1)); done
      taken[$n]=1
    fi
    prev=$n
    f=$(git format-patch -1 -N --no-signature --zero-commit --no-stat --start-number "$n" -o "$tmp" "$c")
    name=$(basename "$f")
    # A file of this number that already says the same keeps its name and bytes.
    for old in "$top"/lang/"$(printf %04d "$n")"-*.patch; do
      if [ "$old" != "$top/lang/$name" ] && [ -e "$old" ] && same_patch "$f" "$old" "$c"; then
        mv "$f" "$tmp/$(basename "$old")"
        name=$(basename "$old")
      fi
    done
    names+=("$name")
    commits[$name]=$c
  done
  dups=$(printf '%s\n' "${names[@]%%-*}" | sort | uniq -d)
  [ -z "$dups" ] || { echo "two commits carry patch number $dups; renumber one with git notes add -f" >&2; exit 1; }
  for name in "${names[@]}"; do
    same_patch "$tmp/$name" "$top/lang/$name" "${commits[$name]}" || cp "$tmp/$name" "$top/lang/$name"
  done
  for p in "$top"/lang/*.patch; do
    [ -e "$tmp/$(basename "$p")" ] || rm -f "$p"
  done
  # The series keeps its leading comment block; the list follows the commits.
  { sed -n '/^#/p;/^#/!q' "$series" 2>/dev/null || true; printf '%s\n' "${names[@]}"; } >"$tmp/series"
  cmp -s "$tmp/series" "$series" || cp "$tmp/series" "$series"
  echo "exported ${#names[@]} patches to $top/lang"
  ;;
*) sed -n '2,6p' "$0"; exit 2 ;;
esac
