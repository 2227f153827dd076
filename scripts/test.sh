#!/usr/bin/env bash
# Builds and runs every test: the debug build (with the benchmarks, so they keep compiling), then
# the same tests under ASan and UBSan, then the library's and the file layer's under
# ThreadSanitizer, then the Windows build's core and library tests under wine (its dependencies
# cross-built once per machine, before the first build), then builds the package twice from clean
# and compares the two; then checks the formatting and runs clang-tidy.
# Warnings are errors in every build, an absent test corpus fails the configure
# (K38_CORPUS_DIR in the environment names another one), and the refusals an ordinary user meets
# run as "nobody". Installs what it needs on Debian 12 when it is missing. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."

export K38_REQUIRE_CORPUS=1
# The tests that build a faulty disk of their own (root: mounts, loop devices) fail here when the
# system refuses, instead of skipping.
export K38_REQUIRE_LOOP_DISKS=1
corpus=${K38_CORPUS_DIR:-$(pwd)/../shared/corpus}
jobs=${K38_JOBS:-$(nproc)}

# Everything is set up first: the debug build's tests of the Win32 windows need the Windows
# toolchain and wine too, and with every test required (K38_REQUIRE_CORPUS) the configure of each
# build fails at once, by the tool's name, when a test's tool is absent.
scripts/deps.sh
scripts/deps-windows.sh -j "$jobs"
# The checks at the end run these; one that is absent is named now, not after the builds.
for tool in git clang clang++ clang-format clang-tidy python3; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

for preset in dev asan; do
  echo "== $preset: configure, build, test"
  extra=()
  [[ $preset == dev ]] && extra+=(-DBUILD_BENCHMARKS=ON)
  cmake --preset "$preset" -DK38_CORPUS_DIR="$corpus" "${extra[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# The worker pool, the library and the file layer (labels zip and fileio) once more, where a data
# race fails the test; the windows are left out of this build.
echo "== tsan: configure, build, test"
cmake --preset tsan -DK38_CORPUS_DIR="$corpus" >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

echo "== win: configure, build, test under wine"
cmake --preset win -DK38_CORPUS_DIR="$corpus" >/dev/null
cmake --build --preset win -j "$jobs"
# Under wine one test hung once, and did not again in thousands of repeats; a test that runs past
# 120 s (the slowest takes about 20) is run once more, so such a hang costs minutes, not the run.
# A test that fails is never retried.
scripts/wine-ctest.sh win -j "$jobs" --timeout 120 --repeat after-timeout:2

echo "== package: built twice from clean copies of the sources, compared"
K38_JOBS=$jobs tests/package/reproducible.sh

# Both checks run, so one run lists every difference and every finding.
checks=0
echo "== formatting"
scripts/check-format.sh || checks=1
echo "== clang-tidy"
# The fuzz targets' sources are compiled only by the fuzz preset (clang); configuring it is enough.
cmake --preset fuzz >/dev/null
scripts/check-tidy.sh build/dev build/fuzz || checks=1
if ((checks != 0)); then
  echo "== the checks failed (above)" >&2
  exit 1
fi
echo "== all tests and checks passed"
