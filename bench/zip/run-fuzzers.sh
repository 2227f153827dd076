#!/usr/bin/env bash
# Builds the archive fuzz targets with the preset "fuzz" (clang, ASan, UBSan) and runs each for a
# bounded time, seeded with the shared ZIP corpus when it is there.
#
#   bench/zip/run-fuzzers.sh [SECONDS_EACH [BUILD_DIR]]     (defaults: 180, build/fuzz)
#
# Findings (crash inputs) land in BUILD_DIR/fuzz-work/ as <target>-crash-*; the last lines of each
# run's log (BUILD_DIR/fuzz-work/<target>.log) give the executions done.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-180}
build=${2:-build/fuzz}
seeds=${K38_CORPUS_DIR:-$PWD/../shared/corpus}/zip

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_zip_directory fuzz_zip_extract

work=$build/fuzz-work
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in fuzz_zip_directory fuzz_zip_extract; do
  corpus=$work/$target-corpus
  mkdir -p "$corpus"
  if [[ -d $seeds ]]; then
    cp -n "$seeds"/*.zip "$seeds"/*.bin "$corpus"/ 2>/dev/null || true
  fi
  echo "== $target: $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" "$corpus" >"$work/$target.log" 2>&1; then
    echo "   FINDING: see $work/$target.log"
    status=1
  fi
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" |
    sed 's/^/   /' || true
done
exit $status
