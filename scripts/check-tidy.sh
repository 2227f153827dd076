#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every C and C++ file of the project that a
# build compiles (its compile_commands.json; generated files left out), in parallel. Fails on any
# finding. Run it after the build: the widget tests include files the build generates.
#
#   scripts/check-tidy.sh [BUILD_DIR...]      (default: build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
for tool in clang-tidy python3; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
(($#)) || set -- build/dev

# One line per file: the build folder whose compile command to use, then the file.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for build in "$@"; do
  if [[ ! -f $build/compile_commands.json ]]; then
    echo "$0: no $build/compile_commands.json; configure and build first" >&2
    exit 1
  fi
  python3 - "$root" "$build" >>"$list" <<'PY'
import json, os, sys
root, build = sys.argv[1], sys.argv[2]
builddir = os.path.realpath(build)
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path in seen or not path.startswith(root + "/") or path.startswith(builddir + "/"):
        continue
    if os.path.relpath(path, root).startswith("build/"):
        continue
    seen.add(path)
    print(build, path)
PY
done
# A file in two builds (the fuzz targets' sources are not) is checked once.
sort -u -k2,2 -o "$list" "$list"

echo "clang-tidy: $(wc -l <"$list") files"
status=0
xargs -P "${K38_JOBS:-$(nproc)}" -L 1 sh -c 'clang-tidy --quiet -p "$0" "$1" 2>/dev/null' \
  <"$list" || status=$?
if ((status != 0)); then
  echo "$0: clang-tidy found something (above)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
