#!/usr/bin/env bash
# Our extraction against bsdtar, and against bsdtar followed by `sync -f` on the destination (the
# same guarantee as ours: every file on the disk when the run ends), on the three archive shapes
# that show where the time goes:
#   mixed40    40 files, 189 MB unpacked (random and texture-like), deflated
#   small5000  5,000 texture-like files of 2-20 KB, deflated
#   one1gib    one texture-like entry of 1 GiB, deflated
# Each round runs the three tools once, in an order that rotates from round to round, each into a
# fresh folder after a sync; the medians, their ratios and the disk's flush cost are printed with
# the core count the tools could use, our longest callback gap and our peak memory above idle.
#
#   bench/zip/run-shapes-bench.sh [ROUNDS [WORK_DIR [CPUS [WORKERS]]]]
#       ROUNDS   runs of each tool per shape (default 9)
#       WORK_DIR build and data (default build/zip-bench); the inputs are made on the first run
#       CPUS     a taskset list such as 0,1 to run the tools on those cores only ("" for all)
#       WORKERS  our worker count (default: the library's own choice, through the component)
#   Environment:
#       SHAPES          the shapes to run (default "mixed40 small5000 one1gib")
#       FOREIGN_DIRTY_MB  before each run, another program's unsaved data of this size is written
#                       to the same file system and left unflushed (default 0: none)
#       K38_JOBS        build jobs (default: all cores)
#
# Needs: cmake, g++, zip, bsdtar, taskset, dd, awk (Debian: zip libarchive-tools util-linux).
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds=${1:-9}
work=$(realpath -m "${2:-build/zip-bench}")
cpus=${3:-}
workers=${4:-}
shapes=${SHAPES:-mixed40 small5000 one1gib}
foreign_mb=${FOREIGN_DIRTY_MB:-0}
build=$work/build
data=$work/data
mkdir -p "$data"

for tool in zip bsdtar taskset dd; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake --preset release -B "$build" -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${K38_JOBS:-$(nproc)}" --target zip_extract_bench zip_bench_data unzdll >/dev/null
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
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# What one flush costs on this disk: 4 KiB appended to a new file and flushed with it (O_DSYNC),
# 100 times, as a small file's flush does; the median of three probes, in milliseconds.
flush_cost() {
  local probe=$work/flush-probe t=""
  for _ in 1 2 3; do
    rm -f "$probe"
    local t0 t1
    t0=$(now)
    dd if=/dev/zero of="$probe" bs=4k count=100 oflag=dsync status=none
    t1=$(now)
    t+="$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", (b - a) * 10}') "
  done
  rm -f "$probe"
  median <<<"$t"
}

# Another program's unsaved data on the same file system, there while the tool runs.
foreign_write() {
  ((foreign_mb > 0)) || return 0
  dd if=/dev/zero of="$work/foreign-dirty" bs=1M count="$foreign_mb" status=none
}
foreign_remove() { rm -f "$work/foreign-dirty"; }

echo "cores usable: $cores${cpus:+ (taskset -c $cpus)}; ours: ${workers:-default} workers;" \
  "$rounds rounds per shape; foreign unsaved data: $foreign_mb MB; disk flush: $(flush_cost) ms per 4 KiB"
for shape in $shapes; do
  archive=$data/$shape.zip
  t_ours="" t_bsdtar="" t_synced="" t_sync="" gap=0 mem=0
  tools=(ours bsdtar synced)
  for round in $(seq 1 "$rounds"); do
    # Each tool goes first, second and third equally often.
    shift_by=$(((round - 1) % 3))
    order=("${tools[@]:shift_by}" "${tools[@]:0:shift_by}")
    for tool in "${order[@]}"; do
      out=$work/out-$tool
      rm -rf "$out" && mkdir -p "$out" && sync
      foreign_write
      t0=$(now)
      case $tool in
        ours) line=$("${pin[@]}" "${ours[@]}" "$archive" "$out" "$dll") ;;
        bsdtar) "${pin[@]}" bsdtar -xf "$archive" -C "$out" ;;
        synced)
          "${pin[@]}" bsdtar -xf "$archive" -C "$out"
          t_mid=$(now)
          "${pin[@]}" sync -f "$out"
          ;;
      esac
      t1=$(now)
      foreign_remove
      t=$(elapsed "$t0" "$t1")
      case $tool in
        ours)
          t_ours+="$t "
          g=$(sed -n 's/.*max_gap_ms=\([0-9.]*\).*/\1/p' <<<"$line")
          m=$(sed -n 's/.*above_idle_kib=\([0-9-]*\).*/\1/p' <<<"$line")
          gap=$(awk -v a="$gap" -v b="$g" 'BEGIN {print (b > a) ? b : a}')
          mem=$(awk -v a="$mem" -v b="$m" 'BEGIN {print (b > a) ? b : a}')
          ;;
        bsdtar) t_bsdtar+="$t " ;;
        synced)
          t_synced+="$t "
          t_sync+="$(elapsed "$t_mid" "$t1") "
          ;;
      esac
      rm -rf "$out"
    done
  done
  mo=$(median <<<"$t_ours")
  mb=$(median <<<"$t_bsdtar")
  ms=$(median <<<"$t_synced")
  mf=$(median <<<"$t_sync")
  awk -v s="$shape" -v o="$mo" -v b="$mb" -v y="$ms" -v f="$mf" -v c="$cores" -v g="$gap" -v m="$mem" 'BEGIN {
    printf "%-10s ours %.3f s  bsdtar %.3f s  bsdtar+sync %.3f s (sync %.3f s)  ours/bsdtar %.2f  ours/(bsdtar+sync) %.2f  (%d cores)  max gap %.1f ms  peak %d KiB above idle\n",
      s, o, b, y, f, o / b, o / y, c, g, m }'
  echo "           ours: $t_ours"
  echo "           bsdtar: $t_bsdtar"
  echo "           bsdtar+sync: $t_synced"
done
