#!/usr/bin/env bash
# Runs one test program under wine with the prefix as that test needs it, set before the program
# starts (every new process reads both): the system's DPI (the LogPixels value) and whether the
# windows' font file is in the prefix. Windows has the font; wine ships it but looks for bitmap
# fonts in the prefix, and without it falls back to a wider face, as a wine user of the program
# may have it. Tests of one prefix run one at a time (run.sh runs ctest without -j).
# Usage: in-prefix.sh DPI with-font|without-font PROGRAM [ARGS...]
set -euo pipefail
dpi=$1 font=$2
shift 2
: "${WINEPREFIX:?run through run.sh}"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
case $font in
  with-font) ln -sf /usr/share/wine/fonts/sserife.fon "$fonts/" ;;
  without-font) rm -f "$fonts/sserife.fon" ;;
  *) echo "in-prefix.sh: with-font or without-font, not $font" >&2; exit 2 ;;
esac
exec wine "$@"
