#!/usr/bin/env bash
# Builds what a publisher ships: the installer and its data folder, laid out in DIST_FOLDER,
# with the livery archive packed from TEXTURE_FOLDER.
#
#   scripts/package.sh TEXTURE_FOLDER DIST_FOLDER
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 TEXTURE_FOLDER DIST_FOLDER" >&2
  exit 2
fi
textures=$(realpath "$1")
dist=$(realpath -m "$2")
if [[ -e $dist && -n $(ls -A "$dist" 2>/dev/null) ]]; then
  echo "$0: $dist is not empty; name a new or empty folder" >&2
  exit 1
fi
cd "$(dirname "$0")/.."

scripts/deps.sh
build=build/package
cmake --preset release -B "$build" -DBUILD_TESTING=OFF -DK38_LIVERY_DIR="$textures" >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$dist" >/dev/null
echo "$dist: the installer and its data folder, ready to copy into the aircraft's main folder"
