#!/usr/bin/env bash
# Runs a GoogleTest program as an ordinary user: as "nobody" when started as root (root may read
# and write anything, so the refusals an ordinary user meets would never be tested), as it is
# otherwise. The program is copied into a fresh folder every user can enter, because the build
# folder may lie below one that "nobody" cannot traverse (a clone in root's home); the tests work
# in a scratch folder of that user. Fails when no test ran or any test skipped.
#
#   run-as-ordinary-user.sh TEST_PROGRAM [GTEST_ARGS...]
set -euo pipefail
program=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
mkdir "$scratch/bin" "$scratch/work"
cp "$program" "$scratch/bin/"
chmod 0755 "$scratch/bin/$(basename "$program")"
run=("$scratch/bin/$(basename "$program")" "$@")

if (($(id -u) == 0)); then
  chown nobody:nogroup "$scratch/work"
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  if ! "${as_nobody[@]}" test -w "$scratch/work"; then
    echo "$0: user nobody cannot reach $scratch/work; set TMPDIR to a folder every user can enter" >&2
    exit 1
  fi
  run=("${as_nobody[@]}" "${run[@]}")
fi

status=0
out=$(cd "$scratch/work" && TMPDIR=$scratch/work HOME=$scratch/work "${run[@]}" 2>&1) || status=$?
printf '%s\n' "$out"
echo "ran as $(if (($(id -u) == 0)); then echo nobody; else id -un; fi)"
((status == 0)) || exit "$status"
if grep -q '^\[  SKIPPED \]' <<<"$out"; then
  echo "$0: a test skipped, though it runs as an ordinary user here" >&2
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?' <<<"$out"; then
  echo "$0: no test ran (check the filter)" >&2
  exit 1
fi
