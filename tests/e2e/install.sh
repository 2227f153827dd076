#!/usr/bin/env bash
# The real program on a private X server, in a scratch aircraft folder laid out as a user does it:
# the program itself, the sample "Aircraft.cfg" and the data folder with the unzip library and the
# livery archive. The same scenarios for both programs: the Linux one driven with xdotool
# (drive-qt.sh), the Windows one under wine by a program of ours (win/drive-wine.sh), which also
# reads the texts the user sees.
#   fresh           Next, Install, OK on the final message, Cancel: exactly the new section in
#                   "Aircraft.cfg", texture.3 holds exactly the archive's files, the final texts
#                   and the gauge (as a screen reader reads it, too)
#   overwrite-yes   a fresh install, then a second run: Yes to the overwrite question rewrites the
#                   same slot (the file comes out byte for byte as after the first run)
#   readonly        "Aircraft.cfg" read-only: the error box, nothing unpacked, the file unchanged
#   welcome-cancel  Cancel on the welcome window: the program ends, nothing changes
#   main-cancel     Next, then Cancel on the main window: the program ends, nothing changes
#   lock-cancel     another program keeps the lock of "Aircraft.cfg": Install waits with the
#                   window answering, Cancel ends the program at once, nothing changes
# Usage: install.sh qt|wine PROGRAM DRIVER AIRCRAFT_FOLDER UNZDLL ARCHIVE LIVERY_FOLDER SCENARIO
#   (DRIVER: the Windows driver program; "-" for the Linux one)
set -euo pipefail

toolkit=$1
program=$(realpath "$2")
driver_exe=$3
fixture=$(realpath "$4")
unzdll=$(realpath "$5")
archive=$(realpath "$6")
livery=$(realpath "$7")
scenario=$8
here=$(dirname "$(realpath "$0")")
# shellcheck source=x11-session.sh
source "$here/x11-session.sh"
# shellcheck source=livery-section.sh
source "$here/livery-section.sh"
case $toolkit in
  # shellcheck source=drive-qt.sh
  qt) source "$here/drive-qt.sh" ;;
  # shellcheck source=win/drive-wine.sh
  wine) driver_exe=$(realpath "$driver_exe"); source "$here/win/drive-wine.sh" ;;
  *) echo "unknown toolkit $toolkit" >&2; exit 2 ;;
esac

scratch=$(mktemp -d)
trap 'k38_stop_all; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
aircraft=$scratch/aircraft
mkdir -p "$aircraft/k38-plov-data"
cp "$fixture/Aircraft.cfg" "$aircraft/"
cp "$unzdll" "$aircraft/k38-plov-data/UNZDLL.DLL"
cp "$archive" "$aircraft/k38-plov-data/k38-plov_files.zip"
# The program's own name, as a user's copy has it: the boxes' caption is made from it.
cp "$program" "$aircraft/$program_file"
data_before=$(cd "$aircraft/k38-plov-data" && sha256sum ./*)

k38_start_x "$scratch"
e2e_session

fail() {
  echo "FAIL: $scenario: $*" >&2
  echo "--- program output" >&2
  cat "$scratch/program.log" >&2 2>/dev/null || true
  exit 1
}

welcome="Welcome to the K-38 Quorvane install program"
main="k38-plov-Install v1.0"
title="k38-plov-install"

# $1: what the driver read, $2: the line it must hold. A driver that reads no texts (it printed
# nothing) is not asked.
expect_line() {
  [[ -z $1 ]] && return 0
  grep -qxF -- "$2" <<<"$1" || fail "expected the line '$2', saw:"$'\n'"$1"
}

start_program() {
  e2e_start "$aircraft" "$program_file" >>"$scratch/program.log" 2>&1 </dev/null &
  program_pid=$!
  k38_pids+=("$program_pid")
}

wait_program_end() {
  local status=0
  k38_wait_exit "$program_pid" 20 || status=$?
  [[ $status -eq 0 ]] || fail "the program did not end cleanly (status $status)"
}

# Install, the final message answered with OK; checks the texts the user reads.
install_and_confirm() {
  local seen
  expect_line "$(e2e_read_status)" 'status "Press install..."'
  expect_line "$(e2e_read_gauge)" 'gauge 0 of 0..100 "0%"'
  expect_line "$(e2e_read_gauge_accessible)" 'accessible progress bar "Progress" value "0%"'
  e2e_press Install
  seen=$(e2e_answer "$title" OK)
  expect_line "$seen" 'text "Install finished --> Files extracted: 4"'
  [[ -z $seen ]] || ! grep -qx icon <<<"$seen" ||
    fail "the final message is a simple message box, without an icon"
  expect_line "$(e2e_read_status)" 'status "Install finished --> Files extracted: 4"'
  expect_line "$(e2e_read_gauge)" 'gauge 100 of 0..100 "100%"'
  expect_line "$(e2e_read_gauge_accessible)" 'accessible progress bar "Progress" value "100%"'
  e2e_expect_install_off
}

install_once() {
  start_program
  if [[ ${1:-} == overwrite-yes ]]; then
    local seen
    seen=$(e2e_answer Confirm Yes)
    expect_line "$seen" 'text "This variation is already installed (K-38 Quorvane)! Overwrite it?"'
    expect_line "$seen" icon
    [[ -z $seen || $(grep '^button' <<<"$seen") == $'button "&Yes"\nbutton "&No"\nbutton "Cancel"' ]] ||
      fail "the question's buttons are not Yes, No, Cancel in that order: $seen"
  fi
  e2e_leave_welcome
  install_and_confirm
  e2e_press Cancel
  wait_program_end
}

check_unchanged() {
  cmp "$fixture/Aircraft.cfg" "$aircraft/Aircraft.cfg" || fail "Aircraft.cfg changed"
  [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data $program_file " ]] ||
    fail "unexpected entries in the aircraft folder: $(ls -A "$aircraft")"
  [[ $(cd "$aircraft/k38-plov-data" && sha256sum ./*) == "$data_before" ]] || fail "the data folder changed"
}

check_installed() {
  cat "$fixture/Aircraft.cfg" >"$scratch/expected.cfg"
  k38_expected_section 3 >>"$scratch/expected.cfg"
  cmp "$scratch/expected.cfg" "$aircraft/Aircraft.cfg" ||
    { diff <(od -c "$scratch/expected.cfg") <(od -c "$aircraft/Aircraft.cfg") | tail -20 >&2
      fail "Aircraft.cfg is not the old file plus exactly the new section"; }
  diff -r "$livery" "$aircraft/texture.3" >&2 || fail "texture.3 does not hold exactly the archive's files"
  [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data $program_file texture.3 " ]] ||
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
    e2e_leave_welcome
    e2e_press Install
    seen=$(e2e_answer "$title" OK)
    expect_line "$seen" "text \"Unable to write to $config_shown.\""
    expect_line "$seen" icon
    expect_line "$(e2e_read_status)" 'status "Installing components..."'
    e2e_press Cancel
    wait_program_end
    check_unchanged
    ;;
  welcome-cancel)
    start_program
    e2e_welcome_cancel
    wait_program_end
    check_unchanged
    ;;
  main-cancel)
    start_program
    e2e_leave_welcome
    expect_line "$(e2e_read_status)" 'status "Press install..."'
    e2e_press Cancel
    wait_program_end
    check_unchanged
    ;;
  lock-cancel)
    e2e_hold_lock "$aircraft" .Aircraft.cfg.lock 60 >"$scratch/holder.log" 2>&1 </dev/null &
    holder_pid=$!
    k38_pids+=("$holder_pid")
    for ((i = 0; i < 300; i++)); do
      grep -q '^holding' "$scratch/holder.log" 2>/dev/null && break
      sleep 0.1
    done
    grep -q '^holding' "$scratch/holder.log" || fail "the lock was not taken: $(cat "$scratch/holder.log")"
    start_program
    e2e_leave_welcome
    e2e_press Install
    # Pressed while Install waits: the press comes after Install's in the program's queue.
    e2e_press Cancel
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
