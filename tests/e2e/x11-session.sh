# Helpers for driving the installer on a private X server; sourced by the end-to-end scripts.
# There is no window manager: windows are found by their captions and buttons are clicked at
# their places in the window, which needs neither focus nor stacking rules.

for k38_tool in Xvfb xdotool; do
  command -v "$k38_tool" >/dev/null || { echo "missing $k38_tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

k38_pids=()

# Starts Xvfb on a display it picks itself (no race for a free number) and exports DISPLAY.
k38_start_x() {
  local scratch=$1 fifo=$1/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >"$scratch/xvfb.log" 2>&1 &
  k38_pids+=($!)
  local number=""
  if ! read -r -t 20 number <"$fifo" || [[ -z $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

k38_stop_all() {
  local i
  for ((i = ${#k38_pids[@]} - 1; i >= 0; i--)); do
    kill "${k38_pids[i]}" 2>/dev/null || true
    wait "${k38_pids[i]}" 2>/dev/null || true
  done
  k38_pids=()
}

# Prints the id of the visible window whose caption is exactly $1, waiting up to $2 seconds.
k38_wait_window() {
  local caption=$1 timeout=${2:-20} pattern id deadline
  pattern="^$(printf '%s' "$caption" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  deadline=$((SECONDS + timeout))
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then
      printf '%s\n' "$id"
      return 0
    fi
    sleep 0.05
  done
  echo "no window \"$caption\" within ${timeout}s" >&2
  return 1
}

# True while a visible window with caption $1 exists.
k38_window_shown() {
  local pattern
  pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  [[ -n $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true) ]]
}

# Clicks at x y inside window $1.
k38_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Runs the command $3... with the id of the window captioned $1 appended, until that window is
# gone (at most $2 tries, 5 s each; the window must come within 30 s).
k38_until_gone() {
  local caption=$1 tries=$2 id deadline
  shift 2
  for ((; tries > 0; tries--)); do
    id=$(k38_wait_window "$caption" 30) || return 1
    "$@" "$id"
    deadline=$((SECONDS + 5))
    while ((SECONDS < deadline)); do
      k38_window_shown "$caption" || return 0
      sleep 0.05
    done
  done
  echo "window \"$caption\" did not close" >&2
  return 1
}

# Clicks x y in the window captioned $1 until that window is gone.
k38_click_until_gone() {
  local x=$2 y=$3
  click_at() { k38_click "$1" "$x" "$y"; }
  k38_until_gone "$1" "${4:-3}" click_at
}

# Waits up to $2 seconds for process $1 to end; its exit status becomes ours.
k38_wait_exit() {
  local pid=$1 timeout=${2:-20} deadline
  deadline=$((SECONDS + timeout))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      echo "the installer did not end within ${timeout}s" >&2
      return 1
    fi
    sleep 0.05
  done
  wait "$pid"
}
