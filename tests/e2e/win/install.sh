#!/usr/bin/env bash
# The real Windows program under wine, on a private X server, in a scratch aircraft folder laid
# out as a user does it: the sample "Aircraft.cfg", the data folder with UNZDLL.DLL and the livery
# archive. The driver finds the windows by caption, reads their controls and presses buttons.
#   fresh           Next, Install, OK on the final message, Cancel: exactly the new section in
#                   "Aircraft.cfg", texture.3 holds exactly the archive's files, the final texts,
#                   the gauge as a screen reader reads it from another process
#   readonly        "Aircraft.cfg" read-only: the error box "Unable to write to .\Aircraft.cfg.",
#                   nothing unpacked, the file unchanged
#   overwrite-yes   a fresh install, then a second run: Yes to the overwrite question rewrites the
#                   same slot (the file comes out byte for byte as after the first run)
#   welcome-cancel  Cancel on the welcome window: the program ends, nothing changes
#   main-cancel     Next, then Cancel on the main window: the program ends, nothing changes
#   lock-cancel     another program keeps the lock of "Aircraft.cfg": Install waits with the
#                   window answering, Cancel ends the program at once, nothing changes
# Runs in the wine prefix WINEPREFIX names; a wineserver of it kept running (scripts/wine-ctest.sh)
# is used, and one is started for this run when none is.
# Usage: install.sh INSTALLER DRIVER AIRCRAFT_FOLDER UNZDLL ARCHIVE LIVERY_FOLDER SCENARIO
set -euo pipefail

installer=$(realpath "$1")
driver_exe=$(realpath "$2")
fixture=$(realpath "$3")
unzdll=$(realpath "$4")
archive=$(realpath "$5")
livery=$(realpath "$6")
scenario=$7
here=$(dirname "$(realpath "$0")")
# shellcheck source=../x11-session.sh
source "$here/../x11-session.sh"
# shellcheck source=../livery-section.sh
source "$here/../livery-section.sh"
# shellcheck source=wine-session.sh
source "$here/wine-session.sh"

scratch=$(mktemp -d)
trap 'k38_stop_all; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
aircraft=$scratch/aircraft
mkdir -p "$aircraft/k38-plov-data"
cp "$fixture/Aircraft.cfg" "$aircraft/"
cp "$unzdll" "$aircraft/k38-plov-data/UNZDLL.DLL"
cp "$archive" "$aircraft/k38-plov-data/k38-plov_files.zip"
# The program's own name, as a user's copy has it: the boxes' caption is made from it.
cp "$installer" "$aircraft/k38-plov-install.exe"
data_before=$(cd "$aircraft/k38-plov-data" && sha256sum ./*)

k38_start_x "$scratch"
k38_wine_session

fail() {
  echo "FAIL: $scenario: $*" >&2
  echo "--- program output" >&2
  cat "$scratch/program.log" >&2 2>/dev/null || true
  exit 1
}

welcome="Welcome to the K-38 Quorvane install program"
main="k38-plov-Install v1.0"
title="k38-plov-install"

# Runs the driver; its output (one line per step) goes to the test's log and to the caller. It
# goes through a file, not a pipe: a desktop process the driver's first call starts inherits the
# driver's output and would hold a pipe open.
drive() {
  local status=0 out
  wine "$driver_exe" "$@" >"$scratch/driver.out" 2>&1 </dev/null || status=$?
  out=$(tr -d '\r' <"$scratch/driver.out")
  printf '%s\n' "$out" | sed 's/^/  | /' >&2
  ((status == 0)) || fail "driver $*"
  printf '%s\n' "$out"
}

# $1: what the driver printed, $2: the line it must hold.
expect_line() {
  grep -qxF -- "$2" <<<"$1" || fail "expected the line '$2', saw:"$'\n'"$1"
}

# The program and the driver work in a desktop of this run (see the driver).
export K38_DESKTOP=k38-e2e-$$
start_program() {
  (cd "$aircraft" && exec wine "$driver_exe" start k38-plov-install.exe) </dev/null \
    >>"$scratch/program.log" 2>&1 &
  program_pid=$!
  k38_pids+=("$program_pid")
}

wait_program_end() {
  local status=0
  k38_wait_exit "$program_pid" 20 || status=$?
  [[ $status -eq 0 ]] || fail "the program did not end cleanly (status $status)"
}

# Next on the welcome window; the main window comes up with the start-up check's outcome.
leave_welcome() {
  drive wait-window "$welcome" 30 >/dev/null
  drive click "$welcome" "Next >" >/dev/null
  drive wait-gone "$welcome" >/dev/null
  drive wait-window "$main" >/dev/null
}

# Install, the final message answered with OK; checks the texts the user reads.
install_and_confirm() {
  local seen
  expect_line "$(drive read-status "$main")" 'status "Press install..."'
  expect_line "$(drive read-gauge "$main")" 'gauge 0 of 0..100 "0%"'
  expect_line "$(drive read-gauge-accessible "$main")" 'accessible progress bar "Progress" value "0%"'
  drive click "$main" Install >/dev/null
  seen=$(drive answer "$title" OK 60)
  expect_line "$seen" 'text "Install finished --> Files extracted: 4"'
  ! grep -qx icon <<<"$seen" || fail "the final message is a simple message box, without an icon"
  drive wait-gone "$title" >/dev/null
  expect_line "$(drive read-status "$main")" 'status "Install finished --> Files extracted: 4"'
  expect_line "$(drive read-gauge "$main")" 'gauge 100 of 0..100 "100%"'
  expect_line "$(drive read-gauge-accessible "$main")" 'accessible progress bar "Progress" value "100%"'
  seen=$(drive controls "$main")
  grep -q '^control Button "Install" off' <<<"$seen" || fail "Install is still on after the install"
}

install_once() {
  start_program
  if [[ ${1:-} == overwrite-yes ]]; then
    local seen
    seen=$(drive answer Confirm Yes 30)
    expect_line "$seen" 'text "This variation is already installed (K-38 Quorvane)! Overwrite it?"'
    expect_line "$seen" icon
    [[ $(grep '^button' <<<"$seen") == $'button "&Yes"\nbutton "&No"\nbutton "Cancel"' ]] ||
      fail "the question's buttons are not Yes, No, Cancel in that order: $seen"
  fi
  leave_welcome
  install_and_confirm
  drive click "$main" Cancel >/dev/null
  wait_program_end
}

check_unchanged() {
  cmp "$fixture/Aircraft.cfg" "$aircraft/Aircraft.cfg" || fail "Aircraft.cfg changed"
  [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data k38-plov-install.exe " ]] ||
    fail "unexpected entries in the aircraft folder: $(ls -A "$aircraft")"
}

check_installed() {
  cat "$fixture/Aircraft.cfg" >"$scratch/expected.cfg"
  k38_expected_section 3 >>"$scratch/expected.cfg"
  cmp "$scratch/expected.cfg" "$aircraft/Aircraft.cfg" ||
    { diff <(od -c "$scratch/expected.cfg") <(od -c "$aircraft/Aircraft.cfg") | tail -20 >&2
      fail "Aircraft.cfg is not the old file plus exactly the new section"; }
  diff -r "$livery" "$aircraft/texture.3" >&2 || fail "texture.3 does not hold exactly the archive's files"
  [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data k38-plov-install.exe texture.3 " ]] ||
    fail "unexpected entries in the aircraft folder: $(ls -A "$aircraft")"
  [[ $(cd "$aircraft/k38-plov-data" && sha256sum ./*) == "$data_before" ]] || fail "the data folder changed"
}

case $scenario in
  fresh)
    install_once
    check_installed
    ;;
  overwrite-yes)
    install_once
    check_installed
    touch -d '2001-01-01' "$aircraft"/texture.3/*
    install_once overwrite-yes
    check_installed
    [[ -z $(find "$aircraft/texture.3" -type f ! -newermt '2001-01-02') ]] ||
      fail "the second run did not unpack into the same slot's folder again"
    ;;
  readonly)
    # wine shows a file without write permission as one with the read-only attribute.
    chmod 0444 "$aircraft/Aircraft.cfg"
    start_program
    leave_welcome
    drive click "$main" Install >/dev/null
    seen=$(drive answer "$title" OK 60)
    expect_line "$seen" 'text "Unable to write to .\Aircraft.cfg."'
    expect_line "$seen" icon
    drive wait-gone "$title" >/dev/null
    expect_line "$(drive read-status "$main")" 'status "Installing components..."'
    drive click "$main" Cancel >/dev/null
    wait_program_end
    check_unchanged
    ;;
  welcome-cancel)
    start_program
    drive wait-window "$welcome" 30 >/dev/null
    drive click "$welcome" Cancel >/dev/null
    wait_program_end
    check_unchanged
    ;;
  main-cancel)
    start_program
    leave_welcome
    expect_line "$(drive read-status "$main")" 'status "Press install..."'
    drive click "$main" Cancel >/dev/null
    wait_program_end
    check_unchanged
    ;;
  lock-cancel)
    (cd "$aircraft" && exec wine "$driver_exe" hold-lock .Aircraft.cfg.lock 60) </dev/null \
      >"$scratch/holder.log" 2>&1 &
    holder_pid=$!
    k38_pids+=("$holder_pid")
    for ((i = 0; i < 300; i++)); do
      grep -q '^holding' "$scratch/holder.log" 2>/dev/null && break
      sleep 0.1
    done
    grep -q '^holding' "$scratch/holder.log" || fail "the lock was not taken: $(cat "$scratch/holder.log")"
    start_program
    leave_welcome
    drive click "$main" Install >/dev/null
    # The press reads the buttons' texts through messages that give up on a window that does not
    # answer; it comes after Install's in the program's queue, so while Install waits.
    drive click "$main" Cancel >/dev/null
    # At once: the wait's own end comes 10 s after Install.
    k38_wait_exit "$program_pid" 5 || fail "Cancel did not end the program while Install waited"
    kill "$holder_pid" 2>/dev/null || true
    wait "$holder_pid" 2>/dev/null || true
    rm -f "$aircraft/.Aircraft.cfg.lock"  # the holder's: a killed holder leaves its file
    check_unchanged
    ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
echo "PASS: $scenario"
