#!/usr/bin/env bash
# Benchmarks of the archive component with its unzip library (see README.md beside this file):
#   (a) wall time against Info-ZIP unzip and bsdtar on a 40-file archive of about 190 MB,
#   (b) the longest gap between two callbacks while one 100 MB entry is unpacked,
#   (c) the peak memory above the idle process while a 1 GiB archive is unpacked.
#
#   bench/zip/run-zip-bench.sh [RUNS [WORK_DIR]]      (defaults: 7, build/zip-bench)
#
# Needs: cmake, g++, zip, unzip, bsdtar, awk (Debian: zip unzip libarchive-tools). The inputs are
# generated into WORK_DIR on the first run and reused; nothing is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-7}
work=$(realpath -m "${2:-build/zip-bench}")
build=$work/build
data=$work/data
mkdir -p "$data"

for tool in zip unzip bsdtar; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake --preset release -B "$build" -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zip_extract_bench zip_bench_data unzdll >/dev/null
bench=$build/bench/zip/zip_extract_bench
gen=$build/bench/zip/zip_bench_data
dll=$build/unzdll

# Builds ARCHIVE from the listed "kind bytes" pairs (deflated by zip's default level).
make_archive() {
  local archive=$1
  shift
  [[ -f $archive ]] && return
  local src=$data/src-$(basename "$archive" .zip)
  rm -rf "$src"
  mkdir -p "$src"
  local i=0
  while (($#)); do
    local kind=$1 bytes=$2
    shift 2
    i=$((i + 1))
    "$gen" "$kind" "$src/$(printf '%s%02d.%s' "$kind" "$i" "$([[ $kind == random ]] && echo bin || echo bmp)")" "$bytes" "$i"
  done
  (cd "$src" && zip -q -r "$archive.part" .)
  mv "$archive.part" "$archive"
  rm -rf "$src"
}

mixed=()
for i in $(seq 1 20); do mixed+=(random $((4 * 1024 * 1024)) texture $((5 * 1024 * 1024))); done
make_archive "$data/mixed40.zip" "${mixed[@]}"
make_archive "$data/one100mb.zip" texture 100000000
make_archive "$data/random100mb.zip" random 100000000
big=()
for i in $(seq 1 8); do big+=(texture $((64 * 1024 * 1024)) random $((64 * 1024 * 1024))); done
make_archive "$data/big1gib.zip" "${big[@]}"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

run_tool() {  # TOOL DEST: unpacks mixed40.zip into the fresh folder DEST
  case $1 in
    ours) "$bench" "$data/mixed40.zip" "$2" "$dll" >/dev/null ;;
    unzip) unzip -o -j -qq "$data/mixed40.zip" -d "$2" ;;
    bsdtar) bsdtar -xf "$data/mixed40.zip" -C "$2" ;;
  esac
}

echo "(a) $(unzip -Z -t "$data/mixed40.zip"), $runs runs each, alternating"
tools=(ours unzip bsdtar)
declare -A times
for run in $(seq 1 "$runs"); do
  for k in 0 1 2; do
    tool=${tools[$(((run + k) % 3))]}  # rotate the order, so no tool always goes first
    out=$work/out-$tool
    rm -rf "$out"
    mkdir -p "$out"
    sync
    t0=$(now)
    run_tool "$tool" "$out"
    t1=$(now)
    times[$tool]+="$(awk "BEGIN {printf \"%.3f\", $t1 - $t0}") "
    rm -rf "$out"
  done
done
for tool in "${tools[@]}"; do
  m=$(echo "${times[$tool]}" | tr ' ' '\n' | grep . | median)
  eval "median_$tool=$m"
  printf '    %-7s median %.3f s   (runs: %s)\n' "$tool" "$m" "${times[$tool]}"
done
awk -v o="$median_ours" -v b="$median_bsdtar" -v u="$median_unzip" 'BEGIN {
  printf "    ours / bsdtar = %.2f   ours / unzip = %.2f   (goal: ours / bsdtar <= 1.0)\n", o / b, o / u }'

echo "(b) longest gap between two callbacks, one 100 MB entry (goal <= 50 ms)"
for archive in one100mb random100mb; do
  out=$work/out-gap
  rm -rf "$out" && mkdir -p "$out"
  printf '    %-12s %s\n' "$archive" "$("$bench" "$data/$archive.zip" "$out" "$dll")"
  rm -rf "$out"
done

echo "(c) peak memory above idle, 1 GiB archive (goal <= 32 MiB = 32768 KiB)"
out=$work/out-big
rm -rf "$out" && mkdir -p "$out"
printf '    %s\n' "$("$bench" "$data/big1gib.zip" "$out" "$dll")"
rm -rf "$out"
