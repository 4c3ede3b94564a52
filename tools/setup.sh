#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the packages below and
# the verified Lua 5.1.5 source tarball, cached in .deps/ (git-ignored).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
lua_tarball=lua5.1_5.1.5.orig.tar.gz
lua_sha256=2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333
packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libx11-dev libmimalloc-dev
  libgtest-dev googletest clang libclang-rt-dev clang-format
  xvfb xdotool x11-apps x11-utils imagemagick sox libsox-fmt-all dpkg-dev patch
  gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 wine wine64 fonts-wine
  libxrandr2 libxrender1 libxi6 libxcursor1 zip)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Source entries are derived from the machine's own configured binary entries.
enable_sources() {
  local out=/etc/apt/sources.list.d/brindlemark-deb-src.sources
  [ -f "$out" ] && return 0
  local tmp; tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -f "$f" ] || continue
    case "$f" in *.sources)
      grep -q '^Types:.*\bdeb\b' "$f" && grep -q 'debian' "$f" \
        && sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp" && echo >>"$tmp" ;;
    *)
      grep -E '^deb ' "$f" | grep debian | sed -e 's/^deb /deb-src /' >"$tmp.list" || true ;;
    esac
  done
  if [ -s "$tmp" ]; then "${sudo_cmd[@]}" cp "$tmp" "$out"; fi
  if [ -s "$tmp.list" ]; then "${sudo_cmd[@]}" cp "$tmp.list" /etc/apt/sources.list.d/brindlemark-deb-src.list; fi
  rm -f "$tmp" "$tmp.list"
}

have_tarball() {
  [ -f "$top/.deps/$lua_tarball" ] && echo "$lua_sha256  $top/.deps/$lua_tarball" | sha256sum -c --status
}

updated=0
if [ ${#missing[@]} -gt 0 ] || ! have_tarball || ! "$top/tools/setup-win64.sh" --have-sources; then
  enable_sources
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
