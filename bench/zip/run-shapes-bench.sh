#!/usr/bin/env bash
# Our extraction against bsdtar on the three archive shapes that show where the time goes:
#   mixed40    40 files, 189 MB unpacked (random and texture-like), deflated
#   small5000  5,000 texture-like files of 2-20 KB, deflated
#   one1gib    one texture-like entry of 1 GiB, deflated
# Pairs alternate which tool goes first; each run unpacks into a fresh folder; the medians and
# their ratio are printed with the core count the tools could use, with our longest callback gap
# and peak memory above idle (the worst over our runs).
#
#   bench/zip/run-shapes-bench.sh [PAIRS [WORK_DIR [CPUS [WORKERS]]]]
#       PAIRS    runs of each tool per shape (default 9)
#       WORK_DIR build and data (default build/zip-bench); the inputs are made on the first run
#       CPUS     a taskset list such as 0,1 to run both tools on those cores only ("" for all)
#       WORKERS  our worker count (default: the library's own choice, through the component)
#
# Needs: cmake, g++, zip, bsdtar, taskset, awk (Debian: zip libarchive-tools util-linux).
set -euo pipefail
cd "$(dirname "$0")/../.."

pairs=${1:-9}
work=$(realpath -m "${2:-build/zip-bench}")
cpus=${3:-}
workers=${4:-}
build=$work/build
data=$work/data
mkdir -p "$data"

for tool in zip bsdtar taskset; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake --preset release -B "$build" -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zip_extract_bench zip_bench_data unzdll >/dev/null
bench=$build/bench/zip/zip_extract_bench
gen=$build/bench/zip/zip_bench_data
dll=$build/unzdll

# Zips the folder SRC into ARCHIVE (zip's default level) and removes SRC.
zip_folder() {
  (cd "$1" && zip -q -r "$2.part" .)
  mv "$2.part" "$2"
  rm -rf "$1"
}

if [[ ! -f $data/mixed40.zip ]]; then
  src=$data/src-mixed40 && rm -rf "$src" && mkdir -p "$src"
  for i in $(seq 1 20); do
    "$gen" random "$src/$(printf 'random%02d.bin' $((2 * i - 1)))" $((4 * 1024 * 1024)) $((2 * i - 1))
    "$gen" texture "$src/$(printf 'texture%02d.bmp' $((2 * i)))" $((5 * 1024 * 1024)) $((2 * i))
  done
  zip_folder "$src" "$data/mixed40.zip"
fi
if [[ ! -f $data/small5000.zip ]]; then
  src=$data/src-small5000 && rm -rf "$src" && mkdir -p "$src"
  "$gen" small "$src" 5000 2048 20480 1
  zip_folder "$src" "$data/small5000.zip"
fi
if [[ ! -f $data/one1gib.zip ]]; then
  src=$data/src-one1gib && rm -rf "$src" && mkdir -p "$src"
  "$gen" texture "$src/texture.bmp" $((1024 * 1024 * 1024)) 1
  zip_folder "$src" "$data/one1gib.zip"
fi

pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")
ours=("$bench")
[[ -n $workers ]] && ours+=(--workers "$workers")
cores=$("${pin[@]}" nproc)

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

echo "cores usable: $cores${cpus:+ (taskset -c $cpus)}; ours: ${workers:-default} workers; $pairs pairs per shape"
for shape in mixed40 small5000 one1gib; do
  archive=$data/$shape.zip
  t_ours="" t_bsdtar="" gap=0 mem=0
  for run in $(seq 1 "$pairs"); do
    order=(ours bsdtar)
    ((run % 2 == 0)) && order=(bsdtar ours)
    for tool in "${order[@]}"; do
      out=$work/out-$tool
      rm -rf "$out" && mkdir -p "$out" && sync
      t0=$(now)
      if [[ $tool == ours ]]; then
        line=$("${pin[@]}" "${ours[@]}" "$archive" "$out" "$dll")
      else
        "${pin[@]}" bsdtar -xf "$archive" -C "$out"
      fi
      t1=$(now)
      t=$(awk "BEGIN {printf \"%.3f\", $t1 - $t0}")
      if [[ $tool == ours ]]; then
        t_ours+="$t "
        g=$(sed -n 's/.*max_gap_ms=\([0-9.]*\).*/\1/p' <<<"$line")
        m=$(sed -n 's/.*above_idle_kib=\([0-9-]*\).*/\1/p' <<<"$line")
        gap=$(awk -v a="$gap" -v b="$g" 'BEGIN {print (b > a) ? b : a}')
        mem=$(awk -v a="$mem" -v b="$m" 'BEGIN {print (b > a) ? b : a}')
      else
        t_bsdtar+="$t "
      fi
      rm -rf "$out"
    done
  done
  mo=$(tr ' ' '\n' <<<"$t_ours" | grep . | median)
  mb=$(tr ' ' '\n' <<<"$t_bsdtar" | grep . | median)
  awk -v s="$shape" -v o="$mo" -v b="$mb" -v c="$cores" -v g="$gap" -v m="$mem" 'BEGIN {
    printf "%-10s ours %.3f s  bsdtar %.3f s  ours/bsdtar %.2f  (%d cores)  max gap %.1f ms  peak %d KiB above idle\n",
      s, o, b, o / b, c, g, m }'
  echo "           ours: $t_ours"
  echo "           bsdtar: $t_bsdtar"
done
