# shellcheck shell=bash
# The end-to-end steps for the Linux program, with xdotool on the bare X server: windows are found
# by caption and buttons clicked at their places in the layout, so nothing here reads a text
# (the read steps print nothing, and the scenario does not ask); the widget tests read them.
# Sourced by install.sh, which defines fail and the windows' captions.

program_file=k38-plov-install
config_shown=./Aircraft.cfg

e2e_session() { :; }

# Starts the program in folder $1 (file $2); runs in the background of the caller.
e2e_start() { cd "$1" && QT_QPA_PLATFORM=xcb exec "./$2"; }

# Next > sits at 304,216 and Cancel at 392,216 in the welcome window (75 x 25).
e2e_leave_welcome() {
  k38_click_until_gone "$welcome" 341 228 || fail "Next did not close the welcome window"
  k38_wait_window "$main" 20 >/dev/null || fail "the main window did not come up after Next"
}

e2e_welcome_cancel() {
  k38_click_until_gone "$welcome" 429 228 || fail "Cancel did not close the welcome window"
}

# Install at 288,112 and Cancel at 200,112 in the main window (75 x 25 each).
e2e_press() {
  local id
  id=$(k38_wait_window "$main" 20) || fail "no main window"
  case $1 in
    Install) k38_click "$id" 325 124 ;;
    Cancel) k38_click "$id" 237 124 ;;
  esac
}

# Enter on the box captioned $1 (its default button, which is the one every scenario presses: OK,
# or Yes on the question) until it is gone.
e2e_answer() {
  press_return() { xdotool windowfocus --sync "$1" key --clearmodifiers Return 2>/dev/null || true; }
  k38_until_gone "$1" 3 press_return || fail "the box \"$1\" did not close"
}

e2e_read_status() { :; }
e2e_read_gauge() { :; }
e2e_read_gauge_accessible() { :; }
e2e_expect_install_off() { :; }

# Holds the lock file $2 in folder $1 for $3 seconds as another writer would; prints "holding"
# once it does. Runs in the background of the caller.
e2e_hold_lock() { cd "$1" && exec flock --no-fork "$2" sh -c 'echo holding; exec sleep "$1"' sh "$3"; }
