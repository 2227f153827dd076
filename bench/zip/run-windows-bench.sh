#!/usr/bin/env bash
# The Windows library under wine against the Linux one, on the same machine and archive:
#   linux        the Linux release build (ISA-L's inflate)
#   win-isal     the Windows release build with K38_FAST_INFLATE on (ISA-L, cross-built)
#   win-engine   the Windows release build with it off (the engine's inflate)
# Each run unpacks mixed40.zip (40 files, 189 MB, as run-shapes-bench.sh makes it) into a fresh
# folder; the order of the three rotates from run to run. The time is the one zip_extract_bench
# measures around the extraction, so wine's start-up is left out. Prints the medians and each
# Windows build's ratio to the Linux one.
#
#   bench/zip/run-windows-bench.sh [RUNS [WORK_DIR [ARCHIVE [WRAP]]]]
#       RUNS      runs of each build (default 9)
#       WORK_DIR  builds and data (default build/zip-bench); mixed40.zip is made when missing
#       ARCHIVE   another archive to unpack instead ("" for mixed40.zip)
#       WRAP      a command every run goes through, such as eatmydata (the runs without flushes)
#
# Needs: the Windows dependencies (scripts/deps-windows.sh), cmake, g++, zip, wine, awk. K38_JOBS
# limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-9}
work=$(realpath -m "${2:-build/zip-bench}")
data=$work/data
archive=${3:-$data/mixed40.zip}
read -r -a wrap <<<"${4:-}"
jobs=${K38_JOBS:-$(nproc)}
mkdir -p "$data"
for tool in zip wine; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

build_linux=$work/build
cmake --preset release -B "$build_linux" -DBUILD_GUI=OFF -DBUILD_TESTING=OFF \
  -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_linux" -j "$jobs" --target zip_extract_bench zip_bench_data unzdll >/dev/null
for fast in ON OFF; do
  dir=$work/build-win-$([[ $fast == ON ]] && echo isal || echo engine)
  cmake --preset win -B "$dir" -DCMAKE_BUILD_TYPE=Release -DK38_WERROR=OFF -DBUILD_GUI=OFF \
    -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON -DK38_FAST_INFLATE=$fast >/dev/null
  cmake --build "$dir" -j "$jobs" --target zip_extract_bench unzdll >/dev/null
done

if [[ ! -f $archive ]]; then
  gen=$build_linux/bench/zip/zip_bench_data
  src=$data/src-mixed40 && rm -rf "$src" && mkdir -p "$src"
  for i in $(seq 1 20); do
    "$gen" random "$src/$(printf 'random%02d.bin' $((2 * i - 1)))" $((4 * 1024 * 1024)) $((2 * i - 1))
    "$gen" texture "$src/$(printf 'texture%02d.bmp' $((2 * i)))" $((5 * 1024 * 1024)) $((2 * i))
  done
  (cd "$src" && zip -q -r "$archive.part" .)
  mv "$archive.part" "$archive"
  rm -rf "$src"
fi

export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p || true  # one server for all runs, so no run pays for starting it
wineboot -i >/dev/null 2>&1 || true

# One run of build $1: prints the seconds it measured.
run() {
  local out=$work/out-$1 line
  rm -rf "$out" && mkdir -p "$out" && sync
  if [[ $1 == linux ]]; then
    line=$("${wrap[@]}" "$build_linux/bench/zip/zip_extract_bench" "$archive" "$out" "$build_linux/unzdll")
  else
    local dir=$work/build-$1
    line=$("${wrap[@]}" wine "$dir/bench/zip/zip_extract_bench.exe" "Z:$archive" "Z:$out" \
      "Z:$dir/unzdll" 2>/dev/null)
  fi
  rm -rf "$out"
  sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line"
}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

builds=(linux win-isal win-engine)
declare -A times
echo "$(basename "$archive"), $runs runs each${wrap[*]:+, through ${wrap[*]}}, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for r in $(seq 0 $((runs - 1))); do
  for k in 0 1 2; do
    b=${builds[$(((r + k) % 3))]}
    times[$b]+="$(run "$b") "
  done
done
wineserver -k || true
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
linux=$(tr ' ' '\n' <<<"${times[linux]}" | grep . | median)
for b in "${builds[@]}"; do
  m=$(tr ' ' '\n' <<<"${times[$b]}" | grep . | median)
  awk -v b="$b" -v m="$m" -v l="$linux" 'BEGIN { printf "%-11s %.3f s  %.2f x linux\n", b, m, m / l }'
  echo "            ${times[$b]}"
done
