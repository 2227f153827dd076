#!/usr/bin/env bash
# Packs the Windows folder a publisher ships into one ZIP: k38-plov-install.exe and the data
# folder k38-plov-data\ holding UNZDLL.DLL and k38-plov_files.zip, and nothing else. A user
# unpacks it straight into the aircraft's main folder.
#
#   scripts/make-windows-zip.sh LAYOUT_FOLDER ZIP
#
# LAYOUT_FOLDER is what `cmake --install` of the Windows build lays out. Anything missing or
# extra there is refused rather than shipped. The entries are stored in a fixed order with one
# time and mode and no extra attributes (scripts/zip-entries.sh), so the same files always give
# the same ZIP.
set -euo pipefail
# shellcheck source=zip-entries.sh
source "$(dirname "$0")/zip-entries.sh"

if [[ $# -ne 2 ]]; then
  echo "usage: $0 LAYOUT_FOLDER ZIP" >&2
  exit 2
fi
layout=$1 out=$2
command -v zip >/dev/null || { echo "$0: needs zip (apt-get install zip)" >&2; exit 1; }

# The folder entry comes before its files, so every unpacking tool makes the folder first.
entries=(k38-plov-install.exe k38-plov-data/ k38-plov-data/UNZDLL.DLL k38-plov-data/k38-plov_files.zip)
expected=$(printf '%s\n' "${entries[@]%/}" | LC_ALL=C sort)
present=$(cd "$layout" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
if [[ $present != "$expected" ]]; then
  echo "$0: $layout must hold exactly:" >&2
  printf '  %s\n' "${entries[@]}" >&2
  echo "it holds:" >&2
  sed 's/^/  /' <<<"$present" >&2
  exit 1
fi

mkdir -p "$(dirname "$out")"
out=$(realpath "$out")
tmp=$out.tmp.$$
stage=$(mktemp -d)
rm -f "$tmp"
trap 'rm -f "$tmp"; rm -rf "$stage"' EXIT
entry_time=$(k38_entry_time)
k38_stage_entries "$layout" "$stage" "$entry_time" "${entries[@]}"
k38_zip_entries "$stage" "$tmp" "${entries[@]}"
mv -f "$tmp" "$out"
rm -rf "$stage"
trap - EXIT
echo "$out: ${#entries[@]} entries"
