#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links against (SDL 1.2,
# SDL_mixer 1.2 with Ogg Vorbis, libogg, libvorbis) from Debian's source
# packages: each orig tarball is checked against the SHA-256 below, Debian's
# patch series is applied by dpkg-source, and the result is installed once
# into .deps/win64/. The prefix is rebuilt when a hash, a configure line,
# this script's build steps or the compiler change. Beside it, a Wine prefix
# for the Windows tests is made once in .deps/win64-wine/ (per Wine version).
# Called by tools/setup.sh; "--have-sources" only tells whether the four
# verified tarballs are already here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
host=x86_64-w64-mingw32
cc=$host-gcc-win32
prefix=$top/.deps/win64
sources=$top/.deps/win64-src

# package  orig tarball  SHA-256
tarballs=(
  "libsdl1.2 libsdl1.2_1.2.15+dfsg2.orig.tar.gz ec4d5ea4714b92f840aafcf8c759cf7914827f632e19f42b18ba6f6489f0f5e9"
  "libogg libogg_1.3.5.orig.tar.xz c4d91be36fc8e54deae7575241e03f4211eb102afb3fc0775fbbc1b740016705"
  "libvorbis libvorbis_1.3.7.orig.tar.gz 0e982409a9c3fc82ee06e08205b1355e5c6aa4c36bca58146ef399621b0ce5ab"
  "sdl-mixer1.2 sdl-mixer1.2_1.2.12.orig.tar.gz 1644308279a975799049e4826af2cfc787cad2abb11aa14562e402521f86992a"
)
common=("--host=$host" --prefix="$prefix" --enable-shared --disable-static)
configure_sdl=("${common[@]}" --disable-rpath)
configure_ogg=("${common[@]}")
configure_vorbis=("${common[@]}" --disable-docs --disable-examples --disable-oggtest)
configure_mixer=("${common[@]}" --enable-music-ogg --disable-music-ogg-shared --disable-music-mod
  --disable-music-midi --disable-music-mp3 --disable-music-flac --disable-smpegtest)

have_sources() {
  local entry package tarball sha256
  for entry in "${tarballs[@]}"; do
    read -r package tarball sha256 <<<"$entry"
    echo "$sha256  $sources/$tarball" | sha256sum -c --status 2>/dev/null || return 1
  done
}
if [ "${1:-}" = --have-sources ]; then
  have_sources
  exit
fi

# The Wine prefix: made in the background while the libraries build. Wine's
# server would keep this script's output open, so it writes to /dev/null.
wine_prefix=$top/.deps/win64-wine
make_wine_prefix() {
  local version
  version=$(wine --version 2>/dev/null) || return 0
  [ -f "$wine_prefix/.stamp" ] && [ "$(cat "$wine_prefix/.stamp")" = "$version" ] && return 0
  rm -rf "$wine_prefix"
  mkdir -p "$wine_prefix"
  if WINEPREFIX=$wine_prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY='' \
    setsid wineboot -i </dev/null >/dev/null 2>&1 &&
    WINEPREFIX=$wine_prefix wineserver -w </dev/null >/dev/null 2>&1; then
    echo "$version" >"$wine_prefix/.stamp"
  else
    rm -rf "$wine_prefix"
    echo "setup-win64: Wine cannot run here; the Windows tests will be skipped"
  fi
}
make_wine_prefix &
wine_job=$!
trap 'wait $wine_job' EXIT

if ! command -v "$cc" >/dev/null; then
  echo "setup-win64: $cc not found (Debian package gcc-mingw-w64-x86-64-win32)" >&2
  exit 1
fi

stamp() {
  echo "$prefix"
  "$cc" --version | head -n1
  printf '%s\n' "${tarballs[@]}"
  printf '%s\n' "${configure_sdl[*]}" "${configure_ogg[*]}" "${configure_vorbis[*]}" "${configure_mixer[*]}"
  sed -n '/^# build steps$/,$p' "$0"
}
want=$(stamp | sha256sum | cut -d' ' -f1)
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$want" ]; then
  exit 0
fi

# build steps
mkdir -p "$sources"
for entry in "${tarballs[@]}"; do
  read -r package tarball sha256 <<<"$entry"
  if ! echo "$sha256  $sources/$tarball" | sha256sum -c --status 2>/dev/null; then
    (cd "$sources" && apt-get source --download-only "$package" >/dev/null 2>&1) || true
  fi
  if ! echo "$sha256  $sources/$tarball" | sha256sum -c --status 2>/dev/null; then
    echo "setup-win64: $tarball is missing or does not match SHA-256 $sha256" >&2
    exit 1
  fi
done

work=$(mktemp -d "$top/.deps/win64-build.XXXXXX")
trap 'rm -rf "$work"; wait $wine_job' EXIT
unpack() {  # package, orig tarball -> the patched source tree
  local dsc
  dsc=$(printf '%s\n' "$sources/$1"_*.dsc | sort -V | tail -n1)
  (cd "$work" && dpkg-source -x "$dsc" "$work/$1" >"$work/$1.log" 2>&1) || {
    cat "$work/$1.log" >&2
    exit 1
  }
  # The licence ships beside the DLLs (SDL is LGPL).
  mkdir -p "$prefix/licences"
  cp "$work/$1/COPYING" "$prefix/licences/$1.txt"
}
build() {  # source dir, install targets, configure arguments...
  local dir=$1 targets=$2
  shift 2
  # shellcheck disable=SC2086 # the targets are words
  (cd "$dir" && CC=$cc CFLAGS="-O2" ./configure "$@" && make -j"$(nproc)" $targets) \
    >"$dir.log" 2>&1 || {
    tail -n 40 "$dir.log" >&2
    echo "setup-win64: building $(basename "$dir") failed (log above)" >&2
    return 1
  }
}

rm -rf "$prefix"
mkdir -p "$prefix"
for entry in "${tarballs[@]}"; do
  read -r package _ _ <<<"$entry"
  unpack "$package"
done
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
# SDL and the two Ogg libraries build side by side; SDL_mixer needs all three.
build "$work/libsdl1.2" install "${configure_sdl[@]}" &
sdl=$!
(build "$work/libogg" install "${configure_ogg[@]}" &&
  build "$work/libvorbis" install "${configure_vorbis[@]}" --with-ogg="$prefix") &
ogg=$!
wait $sdl
wait $ogg
# Only the library: SDL_mixer's sample players do not link without SDLmain.
build "$work/sdl-mixer1.2" "install-hdrs install-lib" "${configure_mixer[@]}" --with-sdl-prefix="$prefix" \
  LDFLAGS="-L$prefix/lib" CPPFLAGS="-I$prefix/include"
echo "$want" >"$prefix/.stamp"
echo "setup-win64: libraries built into .deps/win64"
