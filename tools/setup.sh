#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the packages below and
# the verified Lua 5.1.5 source tarball, cached in .deps/ (git-ignored).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
lua_tarball=lua5.1_5.1.5.orig.tar.gz
lua_sha256=2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333
packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libx11-dev libmimalloc-dev
  libgtest-dev googletest clang libclang-rt-dev clang-format shellcheck
  xvfb xdotool x11-apps x11-utils imagemagick sox libsox-fmt-all dpkg-dev patch libreadline-dev
  gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 zip)
# Wine runs the Windows build's tests; where Debian has no Wine for the
# machine, they are skipped.
wine_packages=(wine wine64 fonts-wine libxrandr2 libxrender1 libxi6 libxcursor1)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=() wine_missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in "${wine_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wine_missing+=("$p")
done

# The source entries apt-get source needs. A machine that has some of its own
# needs none of ours: a second entry for the same archive makes every later
# apt-get update warn that it is "configured multiple times".
apt_dir=/etc/apt
ours="$apt_dir/sources.list.d/brindlemark-deb-src"
has_own_sources() {
  local f
  for f in "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.list "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in "$ours".*) continue ;; esac
    case "$f" in
      *.sources) grep -qE '^Types:(.*[[:space:]])?deb-src([[:space:]]|$)' "$f" && return 0 ;;
      *) grep -qE '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0 ;;
    esac
  done
  return 1
}

# Ours are derived from the machine's own configured binary entries.
enable_sources() {
  if has_own_sources; then
    # An entry added by an earlier run now only repeats the machine's own.
    if [ -f "$ours.sources" ] || [ -f "$ours.list" ]; then "${sudo_cmd[@]}" rm -f "$ours.sources" "$ours.list"; fi
    return 0
  fi
  { [ -f "$ours.sources" ] || [ -f "$ours.list" ]; } && return 0
  local tmp; tmp=$(mktemp)
  for f in "$apt_dir"/sources.list.d/*.sources "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    case "$f" in *.sources)
      grep -q '^Types:.*\bdeb\b' "$f" && grep -q 'debian' "$f" \
        && sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp" && echo >>"$tmp" ;;
    *)
      grep -E '^deb ' "$f" | grep debian | sed -e 's/^deb /deb-src /' >>"$tmp.list" || true ;;
    esac
  done
  if [ -s "$tmp" ]; then "${sudo_cmd[@]}" cp "$tmp" "$ours.sources"; fi
  if [ -s "$tmp.list" ]; then "${sudo_cmd[@]}" cp "$tmp.list" "$ours.list"; fi
  rm -f "$tmp" "$tmp.list"
}

have_tarball() {
  [ -f "$top/.deps/$lua_tarball" ] && echo "$lua_sha256  $top/.deps/$lua_tarball" | sha256sum -c --status
}

updated=0
if [ ${#missing[@]} -gt 0 ] || [ ${#wine_missing[@]} -gt 0 ] || ! have_tarball ||
  ! "$top/tools/setup-win64.sh" --have-sources; then
  enable_sources
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#wine_missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${wine_missing[@]}" ||
    echo "setup: Wine cannot be installed here; the Windows tests will be skipped"
fi
if ! have_tarball; then
  mkdir -p "$top/.deps"
  (cd "$top/.deps" && apt-get source --download-only lua5.1 >/dev/null)
fi
if ! have_tarball; then
  echo "setup: $lua_tarball is missing or does not match SHA-256 $lua_sha256" >&2
  exit 1
fi
"$top/tools/setup-win64.sh"
[ $updated -eq 1 ] && echo "setup: dependencies installed" || true
