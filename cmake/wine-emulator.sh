#!/bin/sh
# Runs a Windows program under wine in the given prefix: wine-emulator.sh PREFIX PROGRAM [ARGS...].
# No first start offers to install Mono or Gecko, and wine's own diagnostics stay out of test output.
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"

# Under load, wine has now and then failed to start a program at all: it exits at once with an
# error and nothing printed. Only such a start is tried again (twice at most); a program that
# printed anything, or succeeded, is never run twice. The output goes through a file, which also
# keeps wine's helper processes off the caller's pipe.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
tries=0
while :; do
  wine "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$tries" -ge 2 ]; then break; fi
  tries=$((tries + 1))
  echo "wine-emulator.sh: wine exited with $status before the program printed anything; starting it again" >&2
done
cat "$out"
exit "$status"
