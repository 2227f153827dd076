#!/usr/bin/env bash
# The real installer on a private X server, in a scratch copy of an aircraft folder. Either Next
# on the welcome window and Cancel on the main window (next-cancel), or Cancel on the welcome
# window (welcome-cancel); either way the program must end by itself and "Aircraft.cfg" must be
# byte for byte as it was.
# Usage: cancel-leaves-config.sh INSTALLER AIRCRAFT_FOLDER [next-cancel|welcome-cancel]
set -euo pipefail

installer=$(realpath "$1")
fixture=$(realpath "$2")
scenario=${3:-next-cancel}
here=$(dirname "$(realpath "$0")")
# shellcheck source=x11-session.sh
source "$here/x11-session.sh"

scratch=$(mktemp -d)
trap 'k38_stop_all; rm -rf "$scratch"' EXIT
mkdir "$scratch/aircraft" "$scratch/aircraft/k38-plov-data"
cp "$fixture/Aircraft.cfg" "$scratch/aircraft/"

k38_start_x "$scratch"

(cd "$scratch/aircraft" && QT_QPA_PLATFORM=xcb exec "$installer") >"$scratch/installer.log" 2>&1 &
installer_pid=$!
k38_pids+=("$installer_pid")

fail() {
  echo "FAIL: $*" >&2
  echo "--- installer output" >&2
  cat "$scratch/installer.log" >&2
  exit 1
}

welcome="Welcome to the K-38 Quorvane install program"
main="k38-plov-Install v1.0"

# In the welcome window Next > sits at 304,216 and Cancel at 392,216 (75 x 25); in the main
# window Cancel sits at 200,112.
case $scenario in
  next-cancel)
    k38_click_until_gone "$welcome" 341 228 || fail "Next did not close the welcome window"
    main_id=$(k38_wait_window "$main" 20) || fail "the main window did not come up after Next"
    k38_click "$main_id" 237 124
    ;;
  welcome-cancel)
    k38_click_until_gone "$welcome" 429 228 || fail "Cancel did not close the welcome window"
    ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
status=0
k38_wait_exit "$installer_pid" 20 || status=$?
[[ $status -eq 0 ]] || fail "the installer did not end cleanly after Cancel (status $status)"

cmp "$fixture/Aircraft.cfg" "$scratch/aircraft/Aircraft.cfg" ||
  fail "Aircraft.cfg changed although the user only pressed Next and Cancel"
[[ -z $(ls -A "$scratch/aircraft/k38-plov-data") ]] || fail "something was written to the data folder"
[[ $(ls -A "$scratch/aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data " ]] ||
  fail "files appeared in the aircraft folder: $(ls -A "$scratch/aircraft")"
echo "PASS: $scenario: the program ended, Aircraft.cfg unchanged"
