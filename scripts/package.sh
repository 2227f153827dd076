#!/usr/bin/env bash
# Builds what a publisher ships: the installer and its data folder, laid out in DIST_FOLDER,
# with the livery archive packed from TEXTURE_FOLDER.
#
#   scripts/package.sh TEXTURE_FOLDER DIST_FOLDER
#   scripts/package.sh --windows TEXTURE_FOLDER DIST_FOLDER
#
# With --windows it cross-builds the Windows program (scripts/deps-windows.sh makes the
# toolchain and the libraries first), lays out DIST_FOLDER/k38-plov-windows with
# k38-plov-install.exe and k38-plov-data\ (UNZDLL.DLL, k38-plov_files.zip), checks that both
# binaries import only system DLLs, and packs that folder into DIST_FOLDER/k38-plov-windows.zip.
#
# It ends with the SHA-256 of every file it made. Two builds of the same commit make the same
# bytes: the ZIP entries carry SOURCE_DATE_EPOCH, else the commit's time (scripts/zip-entries.sh),
# and the Windows binaries no link time.
#   K38_JOBS  parallel jobs of the build (default: all cores)
set -euo pipefail
windows=false
if [[ ${1:-} == --windows ]]; then
  windows=true
  shift
fi
if [[ $# -ne 2 ]]; then
  echo "usage: $0 [--windows] TEXTURE_FOLDER DIST_FOLDER" >&2
  exit 2
fi
textures=$(realpath "$1")
dist=$(realpath -m "$2")
if [[ -e $dist && -n $(ls -A "$dist" 2>/dev/null) ]]; then
  echo "$0: $dist is not empty; name a new or empty folder" >&2
  exit 1
fi
cd "$(dirname "$0")/.."
jobs=${K38_JOBS:-$(nproc)}

# Every file in DIST_FOLDER, by its name there.
print_sums() {
  echo "SHA-256 of what was made, in $dist:"
  (cd "$dist" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum)
}

if ! $windows; then
  scripts/deps.sh
  build=build/package
  cmake --preset release -B "$build" -DBUILD_TESTING=OFF -DK38_LIVERY_DIR="$textures" >/dev/null
  cmake --build "$build" -j "$jobs"
  cmake --install "$build" --prefix "$dist" >/dev/null
  echo "$dist: the installer and its data folder, ready to copy into the aircraft's main folder"
  print_sums
  exit 0
fi

scripts/deps-windows.sh
build=build/package-win
# A release for users: warnings are errors in the developer builds only.
cmake --preset win -B "$build" -DCMAKE_BUILD_TYPE=Release -DK38_WERROR=OFF -DBUILD_TESTING=OFF \
  -DK38_LIVERY_DIR="$textures" >/dev/null
cmake --build "$build" -j "$jobs"
layout=$dist/k38-plov-windows
cmake --install "$build" --prefix "$layout" >/dev/null
scripts/check-imports.sh "$layout/k38-plov-install.exe"
scripts/check-imports.sh --exports UnzDllExec,GetUnzDllVersion "$layout/k38-plov-data/UNZDLL.DLL"
scripts/make-windows-zip.sh "$layout" "$dist/k38-plov-windows.zip"
echo "$dist/k38-plov-windows.zip: the Windows program and its data folder, to unpack into the aircraft's main folder"
print_sums
