#!/usr/bin/env bash
# Runs a cross-built Windows test suite under wine through CTest: scripts/wine-ctest.sh [PRESET] [CTEST ARGS...]
# PRESET is a test preset whose build folder is build/PRESET (default: win).
#
# wine's helper processes inherit the output pipe of the first program started in a prefix, so
# ctest would wait on every test for them (seconds each) or hang. A persistent wineserver, started
# first and warmed up with one program whose output goes nowhere, avoids that. The server is ended
# with wineserver -k, never with kill, which would orphan spinning wine processes.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=win
if [[ $# -gt 0 && $1 != -* ]]; then preset=$1; shift; fi
build=build/$preset
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "No build in $build: run cmake --preset $preset && cmake --build --preset $preset first." >&2
  exit 1
fi

# The same prefix the toolchain's emulator uses for this build folder.
export WINEPREFIX=$PWD/$build/wineprefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"

ctest_pid=
stop_server() { wineserver -k >/dev/null 2>&1 || true; }
# ctest runs in the background so that a signal reaches this script at once; it is passed on to
# ctest, and the server is ended on every way out.
on_signal() {
  [[ -n $ctest_pid ]] && kill -TERM "$ctest_pid" 2>/dev/null && wait "$ctest_pid" 2>/dev/null
  exit "$1"
}
trap stop_server EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM

# Status 2: a server of this prefix runs already, which serves as well.
wineserver -p || [[ $? -eq 2 ]]
[[ -f $WINEPREFIX/system.reg ]] || echo "== wine: making the prefix $build/wineprefix (once, takes a while)"
wine cmd.exe /c exit >/dev/null 2>&1 || true

ctest --preset "$preset" "$@" &
ctest_pid=$!
status=0
wait "$ctest_pid" || status=$?
ctest_pid=
exit "$status"
