#!/usr/bin/env bash
# Packs a folder of texture files into the livery archive the installer unpacks.
#
#   scripts/make-livery-archive.sh TEXTURE_FOLDER ARCHIVE
#
# Only the files directly in TEXTURE_FOLDER are packed (the installer unpacks flat: every file
# lands directly in texture.N), sorted by name, each with the same time and mode and without
# extra attributes (scripts/zip-entries.sh), so the same files always give the same archive,
# whatever their own times. Hidden files are left out.
set -euo pipefail
# shellcheck source=zip-entries.sh
source "$(dirname "$0")/zip-entries.sh"

if [[ $# -ne 2 ]]; then
  echo "usage: $0 TEXTURE_FOLDER ARCHIVE" >&2
  exit 2
fi
src=$1 out=$2
if [[ ! -d $src ]]; then
  echo "$0: $src is not a folder" >&2
  exit 1
fi
command -v zip >/dev/null || { echo "$0: needs zip (apt-get install zip)" >&2; exit 1; }

mapfile -t files < <(cd "$src" && find . -maxdepth 1 -type f ! -name '.*' -printf '%P\n' | LC_ALL=C sort)
if ((${#files[@]} == 0)); then
  echo "$0: no files in $src" >&2
  exit 1
fi
if find "$src" -mindepth 2 -type f ! -name '.*' -print -quit | grep -q .; then
  echo "$0: note: files in sub-folders of $src are left out" >&2
fi

mkdir -p "$(dirname "$out")"
out=$(realpath "$out")
tmp=$out.tmp.$$
stage=$(mktemp -d)
rm -f "$tmp"
trap 'rm -f "$tmp"; rm -rf "$stage"' EXIT
entry_time=$(k38_entry_time)
k38_stage_entries "$src" "$stage" "$entry_time" "${files[@]}"
k38_zip_entries "$stage" "$tmp" "${files[@]}"
mv -f "$tmp" "$out"
rm -rf "$stage"
trap - EXIT
echo "$out: ${#files[@]} files"
