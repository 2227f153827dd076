#!/usr/bin/env bash
# The run command: installs what is missing (Debian 12), builds the installer, lays out a fresh
# demo aircraft folder in demo/aircraft (the sample "Aircraft.cfg" with the installer and its
# data folder copied in) and starts the installer there.
#
# With --windows it cross-builds the Windows program instead (scripts/deps-windows.sh makes the
# toolchain and the libraries first), lays out demo/aircraft-windows the same way with
# k38-plov-install.exe and k38-plov-data\, and starts it there under wine, in a wine prefix of
# the demo's own (build/demo-win/wineprefix).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
[[ ${1:-} == --windows ]] && windows=true

if [[ -z ${DISPLAY:-} ]]; then
  echo "demo.sh: no display (DISPLAY is empty); to run it under Xvfb: scripts/deps.sh && xvfb-run -a scripts/demo.sh $*" >&2
  exit 1
fi

if $windows; then
  scripts/deps-windows.sh
  build=build/demo-win
  cmake --preset win -B "$build" -DCMAKE_BUILD_TYPE=Release -DK38_WERROR=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j "${K38_JOBS:-$(nproc)}"
  dest=demo/aircraft-windows
  rm -rf "$dest"
  mkdir -p "$dest"
  cp tests/fixtures/demo-aircraft/Aircraft.cfg "$dest/"
  cmake --install "$build" --prefix "$dest" >/dev/null
  export WINEPREFIX=$PWD/$build/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  # The windows' face: wine ships it, but looks for bitmap fonts in the prefix.
  ln -sf /usr/share/wine/fonts/sserife.fon "$WINEPREFIX/drive_c/windows/Fonts/"
  echo "Starting the Windows program under wine in $dest (a fresh copy on every run)"
  cd "$dest"
  exec wine k38-plov-install.exe
fi

scripts/deps.sh
# shellcheck source=demo-setup.sh
source scripts/demo-setup.sh
k38_build_installer
k38_prepare_aircraft demo/aircraft

echo "Starting the installer in demo/aircraft (a fresh copy on every run)"
cd demo/aircraft
exec "$k38_installer"
