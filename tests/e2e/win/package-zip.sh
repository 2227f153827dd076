#!/usr/bin/env bash
# The publisher's Windows ZIP as scripts/package.sh --windows makes it from a build: laid out by
# `cmake --install`, packed by scripts/make-windows-zip.sh. Its listing must be exactly the
# program and the data folder with the library and the livery archive, each the build's own
# bytes, and both binaries must import only system DLLs (the library exporting exactly its two
# entry points), so a user copies these and nothing else; the program carries its manifest.
# The library carries its version information: the version GetUnzDllVersion reports, the
# product's version, a description.
# Usage: package-zip.sh BUILD_FOLDER INSTALLER UNZDLL ARCHIVE
set -euo pipefail
command -v unzip >/dev/null || { echo "missing unzip (scripts/deps-windows.sh installs it)" >&2; exit 1; }
build=$(realpath "$1")
installer=$(realpath "$2")
unzdll=$(realpath "$3")
archive=$(realpath "$4")
root=$(cd "$(dirname "$0")/../../.." && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/layout" >/dev/null
"$root/scripts/make-windows-zip.sh" "$scratch/layout" "$scratch/k38-plov-windows.zip"

listing=$(unzip -Z1 "$scratch/k38-plov-windows.zip")
expected=$'k38-plov-install.exe\nk38-plov-data/\nk38-plov-data/UNZDLL.DLL\nk38-plov-data/k38-plov_files.zip'
[[ $listing == "$expected" ]] || fail "the ZIP lists"$'\n'"$listing"$'\n'"instead of"$'\n'"$expected"

mkdir "$scratch/unpacked"
unzip -q "$scratch/k38-plov-windows.zip" -d "$scratch/unpacked"
cmp "$installer" "$scratch/unpacked/k38-plov-install.exe" || fail "the program is not the build's"
cmp "$unzdll" "$scratch/unpacked/k38-plov-data/UNZDLL.DLL" || fail "the library is not the build's"
cmp "$archive" "$scratch/unpacked/k38-plov-data/k38-plov_files.zip" || fail "the livery archive is not the build's"

"$root/scripts/check-imports.sh" "$scratch/unpacked/k38-plov-install.exe" ||
  fail "the program needs DLLs a user would have to copy too"
"$root/scripts/check-imports.sh" --exports UnzDllExec,GetUnzDllVersion \
  "$scratch/unpacked/k38-plov-data/UNZDLL.DLL" || fail "the library's imports or exports are wrong"
"$root/tests/e2e/win/check-manifest.py" "$scratch/unpacked/k38-plov-install.exe" ||
  fail "the program's application manifest is missing or incomplete"

# The library's version information as windres reads it back out of the file: the version
# GetUnzDllVersion reports (UNZ_LIBRARY_VERSION, 160 for 1.60), the project's, a description.
dll_resources=$(x86_64-w64-mingw32-windres -i "$scratch/unpacked/k38-plov-data/UNZDLL.DLL" -O rc |
  sed 's/^[[:space:]]*//') || fail "the library's resources cannot be read"
library_version=$(sed -n 's/^#define UNZ_LIBRARY_VERSION \([0-9]*\).*/\1/p' "$root/unzdll/abi/UnzDll.h")
product_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
for line in "FILEVERSION $((library_version / 100)), $((library_version % 100)), 0, 0" \
  "VALUE \"FileVersion\", \"${library_version%??}.${library_version: -2}\"" \
  "VALUE \"ProductVersion\", \"$product_version\""; do
  grep -qxF -- "$line" <<<"$dll_resources" ||
    fail "the library's version information lacks '$line'; it reads:"$'\n'"$dll_resources"
done
grep -q '^VALUE "FileDescription", "[^"]' <<<"$dll_resources" || fail "the library has no description"

echo "PASS: the Windows ZIP holds the program and its data folder, self-contained"
