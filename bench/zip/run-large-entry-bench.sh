#!/usr/bin/env bash
# One large deflated entry: our extraction against "bsdtar -xf, then sync -f on the destination"
# (the same guarantee as ours: the data on the disk), then where our time goes.
#   1. PAIRS alternating pairs, each run into a fresh folder: the medians of wall, user and system
#      time of each side and their ratio;
#   2. inflate_floor_bench on the same entry: the decoding alone (ISA-L and zlib), the CRC, the
#      writes into the page cache and the flush, each timed apart.
#
#   bench/zip/run-large-entry-bench.sh [PAIRS [WORK_DIR [CPUS [ARCHIVE]]]]
#       PAIRS     pairs of runs (default 9)
#       WORK_DIR  build and data (default build/zip-bench); one1gib.zip (one texture-like entry of
#                 1 GiB, as run-shapes-bench.sh makes it) is made when missing
#       CPUS      a taskset list such as 0,1 for both sides ("" for all)
#       ARCHIVE   another archive instead of one1gib.zip
#
# Needs: cmake, g++, zip, bsdtar, taskset, awk, GNU time (Debian: zip libarchive-tools
# util-linux time). K38_JOBS limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."

pairs=${1:-9}
work=$(realpath -m "${2:-build/zip-bench}")
cpus=${3:-}
data=$work/data
archive=${4:-$data/one1gib.zip}
build=$work/build
jobs=${K38_JOBS:-$(nproc)}
mkdir -p "$data"
for tool in zip bsdtar taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake --preset release -B "$build" -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zip_extract_bench zip_bench_data inflate_floor_bench \
  unzdll >/dev/null
if [[ ! -f $archive ]]; then
  src=$data/src-one1gib && rm -rf "$src" && mkdir -p "$src"
  "$build/bench/zip/zip_bench_data" texture "$src/texture.bmp" $((1024 * 1024 * 1024)) 1
  (cd "$src" && zip -q -r "$archive.part" .)
  mv "$archive.part" "$archive"
  rm -rf "$src"
fi

pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")
times=$work/large-entry-times
# One run of side $1 into a fresh folder: appends "wall user system" to $times.$1.
run() {
  local out=$work/out-large
  rm -rf "$out" && mkdir -p "$out" && sync
  if [[ $1 == ours ]]; then
    /usr/bin/time -f "%e %U %S" -a -o "$times.ours" \
      "${pin[@]}" "$build/bench/zip/zip_extract_bench" "$archive" "$out" "$build/unzdll" >/dev/null
  else
    /usr/bin/time -f "%e %U %S" -a -o "$times.bsdtar" \
      "${pin[@]}" sh -c 'bsdtar -xf "$1" -C "$2" && sync -f "$2"' sh "$archive" "$out"
  fi
  rm -rf "$out"
}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
column() { awk -v c="$2" '{print $c}' "$times.$1" | median; }

rm -f "$times.ours" "$times.bsdtar"
echo "$(basename "$archive"): $pairs pairs, cores usable $("${pin[@]}" nproc)${cpus:+ (taskset -c $cpus)}, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for p in $(seq 1 "$pairs"); do
  if ((p % 2)); then run ours; run bsdtar; else run bsdtar; run ours; fi
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
for side in ours bsdtar; do
  printf '%-22s wall %.3f s  user %.3f s  system %.3f s\n' \
    "$([[ $side == ours ]] && echo ours || echo 'bsdtar, then sync -f')" \
    "$(column "$side" 1)" "$(column "$side" 2)" "$(column "$side" 3)"
done
awk -v o="$(column ours 1)" -v b="$(column bsdtar 1)" \
  'BEGIN { printf "ours / (bsdtar, then sync -f): %.2f\n", o / b }'
echo "where the time goes, one thread (best of 3):"
"${pin[@]}" "$build/bench/zip/inflate_floor_bench" "$archive" "$work" 3
