#!/usr/bin/env bash
# Checks every tracked C and C++ file (test fixtures left out) against the committed
# .clang-format; changes nothing. Fails with the list of files that differ; to fix one, run
# `clang-format -i FILE`.
#
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in clang-format git; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' ':!:tests/fixtures/**')
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -P "${K38_JOBS:-$(nproc)}" -n 1 \
  sh -c 'clang-format --dry-run --Werror "$0" >/dev/null 2>&1 || echo "$0"' | LC_ALL=C sort)
if ((${#differ[@]})); then
  echo "$0: ${#differ[@]} of ${#files[@]} files do not follow .clang-format:" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files follow .clang-format"
