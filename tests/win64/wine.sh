#!/usr/bin/env bash
# wine.sh PROGRAM.exe [ARGS...]: runs a Windows program under Wine the way the
# tests need it. The process that runs the program is this one (wine execs
# into it), so a caller's $! and exit status are the program's own. Output
# lines end in CR LF, as on Windows.
set -euo pipefail
: "${WINEPREFIX:=$(cd "$(dirname "$0")/../.." && pwd)/.deps/win64-wine}"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The server outlives this program and would keep its output pipes open;
# started apart with its output on /dev/null it holds nothing. It stays up
# for 30 s after the last program so that each one does not pay for a new one.
# In a session of its own: timeout and the like signal their whole process
# group, which must not take the server with it.
setsid -w wineserver -p30 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
