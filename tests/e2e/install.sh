#!/usr/bin/env bash
# The whole job on the real installer, on a private X server, in a scratch aircraft folder laid
# out as a user does it: the sample "Aircraft.cfg", the data folder with the unzip library and
# the livery archive.
#   fresh     Next, Install, OK on the final message, Cancel: exactly the new section is added
#             to "Aircraft.cfg", and texture.3 holds exactly the archive's files.
#   reinstall the same, then a second run: Yes to the overwrite question, and the same slot is
#             rewritten (the file comes out byte for byte as after the first run).
#   readonly  "Aircraft.cfg" read-only: the error box, nothing unpacked, the file unchanged.
# Usage: install.sh INSTALLER AIRCRAFT_FOLDER UNZDLL ARCHIVE LIVERY_FOLDER SCENARIO
set -euo pipefail

installer=$(realpath "$1")
fixture=$(realpath "$2")
unzdll=$(realpath "$3")
archive=$(realpath "$4")
livery=$(realpath "$5")
scenario=$6
here=$(dirname "$(realpath "$0")")
# shellcheck source=x11-session.sh
source "$here/x11-session.sh"
# shellcheck source=livery-section.sh
source "$here/livery-section.sh"

scratch=$(mktemp -d)
trap 'k38_stop_all; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
aircraft=$scratch/aircraft
mkdir -p "$aircraft/k38-plov-data"
cp "$fixture/Aircraft.cfg" "$aircraft/"
cp "$unzdll" "$aircraft/k38-plov-data/UNZDLL.DLL"
cp "$archive" "$aircraft/k38-plov-data/k38-plov_files.zip"
data_before=$(cd "$aircraft/k38-plov-data" && sha256sum ./*)

k38_start_x "$scratch"

fail() {
  echo "FAIL: $scenario: $*" >&2
  echo "--- installer output" >&2
  cat "$scratch/installer.log" >&2 2>/dev/null || true
  exit 1
}

welcome="Welcome to the K-38 Quorvane install program"
main="k38-plov-Install v1.0"
# The boxes' caption is the program file's name.
title=$(basename "$installer")

start_installer() {
  (cd "$aircraft" && QT_QPA_PLATFORM=xcb exec "$installer") >>"$scratch/installer.log" 2>&1 &
  installer_pid=$!
  k38_pids+=("$installer_pid")
}

# Next on the welcome window; prints the main window's id. Next > sits at 304,216 (75 x 25).
leave_welcome() {
  k38_click_until_gone "$welcome" 341 228 || fail "Next did not close the welcome window"
  k38_wait_window "$main" 20 || fail "the main window did not come up after Next"
}

# Enter on the box captioned $1 (its default button: OK, or Yes on the question) until it is gone.
answer_box() {
  local caption=$1 id tries
  for ((tries = 3; tries > 0; tries--)); do
    id=$(k38_wait_window "$caption" 30) || fail "no box \"$caption\""
    xdotool windowfocus --sync "$id" key --clearmodifiers Return 2>/dev/null || true
    local deadline=$((SECONDS + 5))
    while ((SECONDS < deadline)); do
      k38_window_shown "$caption" || return 0
      sleep 0.05
    done
  done
  fail "the box \"$caption\" did not close"
}

# Install at 288,112 and Cancel at 200,112 in the main window (75 x 25 each).
press_install() { k38_click "$1" 325 124; }
press_cancel_and_wait() {
  k38_click "$1" 237 124
  local status=0
  k38_wait_exit "$installer_pid" 20 || status=$?
  [[ $status -eq 0 ]] || fail "the installer did not end cleanly after Cancel (status $status)"
}

install_once() {
  start_installer
  [[ ${1:-} == yes ]] && answer_box "Confirm"
  local id
  id=$(leave_welcome)
  press_install "$id"
  answer_box "$title"
  press_cancel_and_wait "$id"
}

check_installed() {
  cat "$fixture/Aircraft.cfg" >"$scratch/expected.cfg"
  k38_expected_section 3 >>"$scratch/expected.cfg"
  cmp "$scratch/expected.cfg" "$aircraft/Aircraft.cfg" ||
    { diff <(od -c "$scratch/expected.cfg") <(od -c "$aircraft/Aircraft.cfg") | tail -20 >&2
      fail "Aircraft.cfg is not the old file plus exactly the new section"; }
  diff -r "$livery" "$aircraft/texture.3" >&2 || fail "texture.3 does not hold exactly the archive's files"
  [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data texture.3 " ]] ||
    fail "unexpected entries in the aircraft folder: $(ls -A "$aircraft")"
  [[ $(cd "$aircraft/k38-plov-data" && sha256sum ./*) == "$data_before" ]] || fail "the data folder changed"
}

case $scenario in
  fresh)
    install_once
    check_installed
    ;;
  reinstall)
    install_once
    check_installed
    touch -d '2001-01-01' "$aircraft"/texture.3/*
    install_once yes
    check_installed
    [[ -z $(find "$aircraft/texture.3" -type f ! -newermt '2001-01-02') ]] ||
      fail "the second run did not unpack into the same slot's folder again"
    ;;
  readonly)
    chmod a-w "$aircraft/Aircraft.cfg"
    start_installer
    id=$(leave_welcome)
    press_install "$id"
    answer_box "$title"
    press_cancel_and_wait "$id"
    cmp "$fixture/Aircraft.cfg" "$aircraft/Aircraft.cfg" || fail "the read-only Aircraft.cfg changed"
    [[ $(ls -A "$aircraft" | sort | tr '\n' ' ') == "Aircraft.cfg k38-plov-data " ]] ||
      fail "something was unpacked although the entry could not be written: $(ls -A "$aircraft")"
    ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
echo "PASS: $scenario"
