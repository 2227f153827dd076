#!/usr/bin/env bash
# Takes the README's screenshots: runs the installer on a private X server with a window manager
# and writes docs/welcome.png, docs/main.png and, after a finished
# install, docs/installed.png. Installs its own tools (ImageMagick, openbox).
#
# Openbox does not read which title-bar buttons a window asks for, so each capture gets a title
# bar layout of the buttons that window has: the welcome window a close box, the main window none.
#
# With --windows it also cross-builds the Windows program (the win preset, after
# scripts/deps-windows.sh) and the window driver of tests/gui/win32 (with the toolchain file named
# by K38_MINGW_TOOLCHAIN or cmake/mingw-w64-x86_64.cmake), runs the program in a demo aircraft
# folder under wine and captures its windows in a virtual desktop where wine draws the title bars
# itself: docs/win-welcome.png, docs/win-main.png.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Win32 half, on its own X server: $2 is the build folder of tests/gui/win32 (the driver),
# $3 the demo aircraft folder holding the Windows program.
if [[ ${1:-} == --under-wine ]]; then
  build=$2 aircraft=$3
  export WINEPREFIX=$build/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine cmd.exe /c exit >/dev/null 2>&1
  # The fonts a Windows machine has: the windows' face and the title bar's button glyphs.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  ln -sf /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/marlett.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
  # The desktop already up is not a virtual one: start again with the settings in place.
  wineserver -k
  wineserver -p
  wine cmd.exe /c exit >/dev/null 2>&1
  driver() { wine "$build/win32-driver.exe" "$@" | tr -d '\r'; }
  shot() { import -window root -crop "$(driver place "$1")" +repage -strip "$2" && echo "wrote $2"; }
  (cd "$aircraft" && exec wine k38-plov-install.exe) >/dev/null 2>&1 &
  welcome="Welcome to the K-38 Quorvane install program"
  driver wait "$welcome" && sleep 1
  shot "$welcome" docs/win-welcome.png
  driver click "$welcome" "&Next >"
  main="k38-plov-Install v1.0"
  driver wait "$main" && sleep 1
  shot "$main" docs/win-main.png
  driver click "$main" Cancel
  wait
  wineserver -k
  exit 0
fi
windows=false
[[ ${1:-} == --windows ]] && windows=true

scripts/deps.sh
tools=()
command -v import >/dev/null || tools+=(imagemagick)
command -v openbox >/dev/null || tools+=(openbox)
if ((${#tools[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
fi

# shellcheck source=demo-setup.sh
source scripts/demo-setup.sh
# shellcheck source=../tests/e2e/x11-session.sh
source tests/e2e/x11-session.sh
k38_build_installer

scratch=$(mktemp -d)
trap 'k38_stop_all; [[ -n ${K38_KEEP_SCRATCH:-} ]] || rm -rf "$scratch"' EXIT
k38_prepare_aircraft "$scratch/aircraft" >/dev/null
k38_start_x "$scratch"

# $1: openbox's title layout (N icon, L caption, C close box).
write_wm_config() {
  sed "s|<titleLayout>[A-Z]*</titleLayout>|<titleLayout>$1</titleLayout>|" \
    /etc/xdg/openbox/rc.xml >"$scratch/rc.xml"
}
write_wm_config NLC
openbox --config-file "$scratch/rc.xml" >"$scratch/openbox.log" 2>&1 &
k38_pids+=($!)
# A window mapped while the window manager is still starting may never be managed.
deadline=$((SECONDS + 20))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  ((SECONDS < deadline)) || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.05
done

# Waits until the window manager has framed window $1 and the program has painted it.
wait_framed() {
  local deadline=$((SECONDS + 20))
  until xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
    ((SECONDS < deadline)) || { echo "window $1 was not framed" >&2; return 1; }
    sleep 0.05
  done
  sleep 0.5
}

capture() {
  import -frame -window "$1" -strip "$2"
  echo "wrote $2"
}

(cd "$scratch/aircraft" && QT_QPA_PLATFORM=xcb exec "$k38_installer") >"$scratch/installer.log" 2>&1 &
installer_pid=$!
k38_pids+=("$installer_pid")

welcome=$(k38_wait_window "Welcome to the K-38 Quorvane install program" 30)
wait_framed "$welcome"
capture "$welcome" docs/welcome.png

write_wm_config L
openbox --config-file "$scratch/rc.xml" --reconfigure
k38_click "$welcome" 341 228
main=$(k38_wait_window "k38-plov-Install v1.0" 20)
wait_framed "$main"
capture "$main" docs/main.png

# Install, OK on the final message (Enter), then the main window as the user leaves it.
k38_click "$main" 325 124
box=$(k38_wait_window "k38-plov-install" 30)
xdotool windowfocus --sync "$box" key --clearmodifiers Return
deadline=$((SECONDS + 20))
while k38_window_shown "k38-plov-install"; do
  ((SECONDS < deadline)) || { echo "the final message did not close" >&2; exit 1; }
  sleep 0.05
done
sleep 0.5
capture "$main" docs/installed.png

k38_click "$main" 237 124
k38_wait_exit "$installer_pid" 20

if $windows; then
  k38_stop_all
  win_build=build/win32-windows
  cmake -S tests/gui/win32 -B "$win_build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${K38_MINGW_TOOLCHAIN:-$PWD/cmake/mingw-w64-x86_64.cmake}" >/dev/null
  cmake --build "$win_build" -j6 >/dev/null
  scripts/deps-windows.sh -j 6 >/dev/null
  program_build=build/demo-win
  cmake --preset win -B "$program_build" -DCMAKE_BUILD_TYPE=Release -DK38_WERROR=OFF \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$program_build" -j6 >/dev/null
  win_aircraft=$scratch/aircraft-windows
  mkdir -p "$win_aircraft"
  cp "$k38_fixture/Aircraft.cfg" "$win_aircraft/"
  cmake --install "$program_build" --prefix "$win_aircraft" >/dev/null
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --under-wine "$PWD/$win_build" "$win_aircraft"
fi
