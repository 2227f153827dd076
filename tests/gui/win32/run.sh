#!/usr/bin/env bash
# Builds the Win32 windows with the mingw-w64 toolchain and runs their tests under wine on a
# private X server. Usage: tests/gui/win32/run.sh [BUILD_FOLDER]
#   K38_MINGW_TOOLCHAIN  the CMake toolchain file (default: cmake/mingw-w64-x86_64.cmake)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)

# The second half, on the X server: one wineserver for the whole run.
if [[ ${1:-} == --under-x ]]; then
  build=$2
  export WINEPREFIX=$build/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p
  # wine's helper processes inherit the first program's output; keep them off ctest's pipe.
  wine cmd.exe /c exit >/dev/null 2>&1
  # Each test sets the prefix's DPI and font as it needs them (in-prefix.sh).
  status=0
  ctest --test-dir "$build" --output-on-failure || status=$?
  wineserver -k
  exit "$status"
fi

build=${1:-$root/build/win32-windows}
toolchain=${K38_MINGW_TOOLCHAIN:-$root/cmake/mingw-w64-x86_64.cmake}
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
cmake --build "$build" -j"${K38_JOBS:-6}"
xvfb-run -a "$0" --under-x "$(cd "$build" && pwd)"
