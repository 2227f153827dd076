#!/bin/sh
# Runs a Windows program under wine in the given prefix: wine-emulator.sh PREFIX PROGRAM [ARGS...].
# No first start offers to install Mono or Gecko, and wine's own diagnostics stay out of test output.
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
