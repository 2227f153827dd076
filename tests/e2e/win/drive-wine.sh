# shellcheck shell=bash
# The end-to-end steps for the Windows program under wine, through driver.exe, which finds the
# windows by caption, reads their controls and presses buttons; sourced by ../install.sh, which
# sets driver_exe and defines fail, scratch and the windows' captions.
# shellcheck source=wine-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

program_file=k38-plov-install.exe
config_shown='.\Aircraft.cfg'

e2e_session() {
  k38_wine_session
  # The program and the driver work in a desktop of this run (see the driver).
  export K38_DESKTOP=k38-e2e-$$
}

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

# Starts the program in folder $1 (file $2); runs in the background of the caller.
e2e_start() { cd "$1" && exec wine "$driver_exe" start "$2"; }

# Next on the welcome window; the main window comes up with the start-up check's outcome.
e2e_leave_welcome() {
  drive wait-window "$welcome" 30 >/dev/null
  drive click "$welcome" "Next >" >/dev/null
  drive wait-gone "$welcome" >/dev/null
  drive wait-window "$main" >/dev/null
}

e2e_welcome_cancel() {
  drive wait-window "$welcome" 30 >/dev/null
  drive click "$welcome" Cancel >/dev/null
}

# $1: Install or Cancel, in the main window.
e2e_press() { drive click "$main" "$1" >/dev/null; }

# Presses $2 in the box captioned $1 and prints what the box showed.
e2e_answer() {
  local seen
  seen=$(drive answer "$1" "$2" 60)
  drive wait-gone "$1" >/dev/null
  printf '%s\n' "$seen"
}

e2e_read_status() { drive read-status "$main"; }
e2e_read_gauge() { drive read-gauge "$main"; }
e2e_read_gauge_accessible() { drive read-gauge-accessible "$main"; }

e2e_expect_install_off() {
  grep -q '^control Button "Install" off' <<<"$(drive controls "$main")" ||
    fail "Install is still on after the install"
}

# Holds the lock file $2 in folder $1 for $3 seconds as another program would; prints "holding"
# once it does. Runs in the background of the caller.
e2e_hold_lock() { cd "$1" && exec wine "$driver_exe" hold-lock "$2" "$3"; }
