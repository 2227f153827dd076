#!/usr/bin/env bash
# Counts the instructions our extraction and bsdtar each execute on the same archive, with
# callgrind: unlike wall time on a shared machine, the count repeats exactly, so it shows whether
# any overhead of ours (event pumping, temporary files, renames) costs work at all.
#
#   bench/zip/count-instructions.sh [WORK_DIR]     # default build/zip-bench, as run-zip-bench.sh
#
# Run run-zip-bench.sh first: it builds the programs and generates mixed40.zip. Needs valgrind.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/zip-bench}
work=$(realpath "$work")
bench=$work/build/bench/zip/zip_extract_bench
archive=$work/data/mixed40.zip
[[ -x $bench && -f $archive ]] || { echo "run bench/zip/run-zip-bench.sh first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }
dll=$(dirname "$(find "$work/build" -name UNZDLL.DLL -print -quit)")

count() {  # NAME COMMAND...: prints the instruction count of COMMAND
  local name=$1 log=$work/callgrind-$1.log
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

out=$work/out-count
rm -rf "$out" && mkdir -p "$out/ours" "$out/bsdtar"
ours=$(count ours "$bench" "$archive" "$out/ours" "$dll")
bsdtar=$(count bsdtar bsdtar -xf "$archive" -C "$out/bsdtar")
rm -rf "$out"
awk -v o="$ours" -v b="$bsdtar" 'BEGIN {
  printf "instructions: ours %.0f, bsdtar %.0f, ours / bsdtar = %.4f\n", o, b, o / b }'
