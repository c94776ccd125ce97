#!/usr/bin/env bash
# The window display under a virtual X server, driven by synthetic key
# presses: a file name typed into the window, the finished picture in the
# window compared with the saved screen at every scaled pixel, the two keys
# that end a run; then the break by Ctrl-C and by closing the window.
# Usage: window_display_test.sh BUILD_DIR
set -uo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
tools=$source_dir/tools
examples=$source_dir/examples

skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps.sh installs it)"
done
[ -x "$build/kalmur" ] && [ -x "$build/kalmur1" ] || skip "no kalmur program in $build"
[ -f "$build/kalmur_window.so" ] || skip "this build has no window display (built without SDL2)"
# SDL2 never shuts down the libdbus it opens: a leak at exit no suppression can match.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Polls a condition (a command) every tenth of a second for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && return 1
    sleep 0.1
  done
}

# Starts a virtual X server with a screen of $1 (1600x1200 when not given).
# An X server starts itself again whenever its last client leaves, and
# drops a client that connects meanwhile: the program that follows another
# would find no display now and then. -noreset keeps it as it is.
start_x_server() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "$work/display_number"
  exec 3>"$work/display_number"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1600x1200}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 60 test -s "$work/display_number" || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display_number")"
  unset WAYLAND_DISPLAY
}

# True when the running program has a window named $1; sets window to its
# id. The window of the program before, whose end the server may not have
# taken in yet, has the same name (and often the same id): only a window
# that the program marks as its own (its process id) is taken. The search
# of the xdotool that Debian ships ends at once, finding nothing, when any
# window on the server goes away while it looks; such a search is made
# again rather than taken for a missing window.
window_found() {
  window=$(xdotool search --all --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# The screen saved when the run waits for a key, readable as a whole.
screen_saved() { test -s "$work/screen.png" && identify "$work/screen.png" >/dev/null 2>&1; }

prompt_saved_or_ended() { screen_saved || program_ended; }

# Stops the program that a check gave up on, so that neither its window
# nor its saved screen can be taken for the next program's.
stop_program() {
  [ -n "$program_pid" ] || return 0
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}

# Starts a program ($1) in the window with the screen saved to
# $work/screen.png and waits for its file-name prompt, which saves the
# screen; sets window to its window's id. The window is looked for only
# then: the window library opens a first window and puts another in its
# place when it makes the window's renderer, and keys sent to the first
# are lost.
start_program() {
  local program=$1
  stop_program
  rm -f "$work/screen.png"
  (cd "$work" && exec env -u KALMUR_SCALE KALMUR_DISPLAY=window KALMUR_SCREEN="$work/screen.png" "$build/$program" \
    </dev/null >"$work/$program.out" 2>"$work/$program.err") &
  program_pid=$!
  window=""
  if ! wait_for 60 prompt_saved_or_ended || program_ended; then
    fail "$program: the file-name prompt was not reached in a window: $(cat "$work/$program.err" "$work/$program.out")"
    stop_program
    return 1
  fi
  if ! wait_for 60 window_found "$program"; then
    fail "$program: no window named $program appeared within a minute"
    stop_program
    return 1
  fi
  if ! xdotool windowfocus --sync "$window" 2>/dev/null; then
    fail "$program: its window $window did not take the keyboard"
    stop_program
    return 1
  fi
}

# Waits for the program to end and sets status to its exit status (999
# when it had not ended after a minute and was stopped).
wait_for_program() {
  local tries=600
  while kill -0 "$program_pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    status=999
  else
    wait "$program_pid"
    status=$?
  fi
  program_pid=""
}

# Presses a key ($1) until the program ends, then sets status as
# wait_for_program does. The last key wait empties the keyboard right after
# the screen is saved, so a single press made as soon as the save is seen
# can be dropped; the key is pressed again until the program takes one.
press_until_ended() {
  local key=$1 tries=100
  while kill -0 "$program_pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    xdotool key "$key" 2>/dev/null
    wait_for 1 program_ended
    tries=$((tries - 1))
  done
  wait_for_program
}

# The bytes the program has read so far, from every file and connection.
bytes_read() { sed -n 's/^rchar: //p' "/proc/$program_pid/io" 2>/dev/null; }

# True when the program has read at least the size of file $2 since it
# had read $1 bytes.
file_read_since() {
  local now
  now=$(bytes_read)
  [ -n "$now" ] && [ $((now - $1)) -ge "$(stat -c %s "$2")" ]
}

window_title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

# True when the window shows the saved screen, each pixel a 2 x 2 square of
# its palette colour; leaves the last screenshot in $work/window.png.
window_matches_screen() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  convert "$work/window.png" -depth 8 "rgb:$work/window.rgb" || return 1
  convert "$work/screen.png" -sample 200% -depth 8 "rgb:$work/expected.rgb" || return 1
  cmp -s "$work/window.rgb" "$work/expected.rgb"
}

describe_mismatch() {
  local size first
  size=$(identify -format '%wx%h' "$work/window.png" 2>/dev/null)
  [ "$size" != "1280x960" ] && echo "  the window is $size, not 1280x960"
  first=$(cmp "$work/window.rgb" "$work/expected.rgb" 2>/dev/null | sed -n 's/.*byte \([0-9]*\).*/\1/p')
  if [ -n "$first" ]; then
    local pixel=$(((first - 1) / 3))
    echo "  first difference at window pixel ($((pixel % 1280)), $((pixel / 1280)))"
  fi
  mkdir -p "$build/window_display_test"
  cp "$work/window.png" "$build/window_display_test/window.png"
  convert "$work/screen.png" -sample 200% "$build/window_display_test/expected.png"
  echo "  the window and the expected picture are in $build/window_display_test/"
}

# Types a name at the file-name prompt (start_program waited for it) and
# clears the saved screen so that the next save can be seen. Keys after
# the name's Enter follow it at once.
answer_prompt() {
  local name=$1
  shift
  xdotool type --delay 20 "$name"
  rm -f "$work/screen.png"
  xdotool key Return "$@"
}

test_finished_picture_and_end_keys() {
  start_program kalmur || return
  answer_prompt free.pat
  # The end step saves the screen when it starts waiting for its key.
  if ! wait_for 120 screen_saved; then
    fail "kalmur: the picture was not finished (no screen saved): $(cat "$work/kalmur.out")"
    return
  fi
  if ! wait_for 30 window_matches_screen; then
    fail "kalmur: the window does not show the finished picture"
    describe_mismatch
  fi
  cp "$work/window.png" "$work/picture.png"
  # The stop report saves the screen again when it waits for its key.
  rm -f "$work/screen.png"
  xdotool key space
  wait_for 60 screen_saved || fail "kalmur: no stop report after the end step's key"
  wait_for 30 window_matches_screen || fail "kalmur: the window does not show the stop report"
  press_until_ended space
  [ "$status" = 0 ] || fail "kalmur: exit status $status after the two end keys, not 0"
}

# True when two saved screens have the same top text row (the prompt's).
same_top_row() {
  convert "$1" -crop 640x16+0+0 -depth 8 "rgb:$work/top1.rgb" &&
    convert "$2" -crop 640x16+0+0 -depth 8 "rgb:$work/top2.rgb" && cmp -s "$work/top1.rgb" "$work/top2.rgb"
}

# Pause at the prompt holds the run: the window says so in its title
# before the file name is typed, and the name and its Enter wait. Ctrl-C
# ends the pause and the run at the prompt, the name never taken (the
# break report's screen keeps the prompt's row as it was) and nothing
# drawn, with the break report and one more key.
test_pause_at_the_prompt() {
  start_program kalmur || return
  mv "$work/screen.png" "$work/prompt.png"
  xdotool key Pause
  if ! wait_for 60 window_title_is "kalmur (paused)"; then
    fail "kalmur: the window's title is '$(xdotool getwindowname "$window")' after Pause"
    return
  fi
  xdotool type --delay 20 dense.pat
  xdotool key Return ctrl+c
  if ! wait_for 60 screen_saved; then
    fail "kalmur: no break report after Ctrl-C during the pause"
    return
  fi
  if ! same_top_row "$work/prompt.png" "$work/screen.png"; then
    fail "kalmur: the run took the file name or drew while paused (its screen is in $build/window_display_test/)"
    mkdir -p "$build/window_display_test" && cp "$work/screen.png" "$build/window_display_test/break_report.png"
  fi
  press_until_ended space
  [ "$status" = 130 ] || fail "kalmur: exit status $status after Ctrl-C during the pause, not 130"
}

# Losing the connection to the X server, the server gone or the program's
# client killed off it, ends the run with the error report on standard
# output and status 1, the screen saved, and nothing from the X library.
test_losing_the_display() {
  local program=$1 when=$2 how=$3
  start_program "$program" || return
  [ "$when" = drawing ] && answer_prompt dense.pat
  rm -f "$work/screen.png"
  if [ "$how" = server ]; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
  else
    python3 "$tools/x11_close_window.py" --kill "$window"
  fi
  wait_for_program
  local what="$program, display lost ($how) while $when"
  [ "$status" = 1 ] || fail "$what: exit status $status, not 1"
  grep -q "^Device I/O error in .*module $program " "$work/$program.out" ||
    fail "$what: no error report on standard output: $(cat "$work/$program.out")"
  grep -v "^$program: " "$work/$program.err" | grep -q . && fail "$what: standard error has $(cat "$work/$program.err")"
  screen_saved || fail "$what: no screen saved"
  [ "$how" = server ] && start_x_server
}

# Closing the window is a break request and answers every later key wait:
# the run ends without another key, and the screen is still saved. kalmur
# ends with the break report; kalmur1, which looks for the break only at
# the prompt, takes it for the end step's key and ends with the stop report.
test_closing_the_window() {
  local program=$1 when=$2 expected=$3
  start_program "$program" || return
  if [ "$when" = drawing ]; then
    local read_before
    read_before=$(bytes_read)
    answer_prompt dense.pat
    # Closed only once the name has been taken and the file read: a close
    # that the program sees in the same look as the name's last keys is a
    # close at the prompt.
    if ! wait_for 60 file_read_since "$read_before" "$work/dense.pat"; then
      fail "$program: $work/dense.pat was not read within a minute: $(cat "$work/$program.out")"
      return
    fi
  else
    rm -f "$work/screen.png"
  fi
  python3 "$tools/x11_close_window.py" "$window"
  wait_for_program
  [ "$status" = "$expected" ] ||
    fail "$program: exit status $status after closing the window while $when, not $expected;" \
      "standard output: $(cat "$work/$program.out"); standard error: $(cat "$work/$program.err")"
  screen_saved || fail "$program: no screen saved after closing the window while $when"
}

# RMSE (0 to 1) between two pictures averaged down to 64 x 48.
coarse_difference() {
  convert "$1" -scale 64x48! "$work/coarse1.png" && convert "$2" -scale 64x48! "$work/coarse2.png" &&
    compare -metric RMSE "$work/coarse1.png" "$work/coarse2.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}

# True when the window shows the whole saved screen shrunk; leaves the
# difference in $shrunk.
small_window_shows_screen() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  shrunk=$(coarse_difference "$work/window.png" "$work/screen.png")
  awk -v d="$shrunk" 'BEGIN { exit !(d < 0.04) }'
}

# On a desktop smaller than the screen the window starts at the desktop's
# size and shows the whole screen shrunk, the report at the bottom
# included: the window and the saved screen, both averaged down, look
# alike, while the top-left corner of the screen at full size (what a
# cropping window shows) does not.
test_small_desktop() {
  start_x_server 512x400
  start_program kalmur || return
  answer_prompt free.pat
  if ! wait_for 120 screen_saved; then
    fail "kalmur: the picture was not finished on the small desktop"
    return
  fi
  rm -f "$work/screen.png"
  xdotool key space  # on to the stop report at the bottom of the screen
  wait_for 60 screen_saved || { fail "kalmur: no stop report on the small desktop"; return; }
  convert "$work/screen.png" -crop 512x384+0+0 "$work/cropped.png"
  local size cropped
  cropped=$(coarse_difference "$work/cropped.png" "$work/screen.png")
  wait_for 30 small_window_shows_screen
  size=$(identify -format '%wx%h' "$work/window.png" 2>/dev/null)
  [ "$size" = 512x384 ] || fail "kalmur: on a 512 x 400 desktop the window is $size, not 512x384"
  echo "small desktop: the window differs from the screen by $shrunk, a cropped window would by $cropped"
  awk -v d="$shrunk" -v c="$cropped" 'BEGIN { exit !(d < 0.04 && c > 0.08) }' ||
    fail "kalmur: the small window does not show the whole screen (difference $shrunk, a crop gives $cropped)"
  xdotool key space
  wait_for_program
}

start_x_server
cp "$examples/dipole_free_space.pat" "$work/free.pat"
# The most samples a picture takes (405 rows of 37), so that its drawing
# lasts long enough to be paused or interrupted: a dipole at 1 degree steps
# swept twice over the poles.
python3 - >"$work/dense.pat" <<'PATTERN'
import math, sys
lines = ["DENSE TEST PATTERN", "ANGLE     AZIM      LEVELS"]
for vertical in range(-202, 203):
    for azimuth in range(0, 361, 10):
        t, p = math.radians(vertical), math.radians(azimuth)
        across = math.sqrt(max(0.0, 1 - (math.sin(t) * math.cos(p)) ** 2))
        level = max(-99.99, 20 * math.log10(across + 1e-6))
        lines.append(f"{vertical:<10.2f}    {azimuth:5d}        {level:11.2f}   {-99.99:8.2f}      {level:8.2f}")
sys.stdout.write("".join(line + "\r\n" for line in lines))
PATTERN

test_finished_picture_and_end_keys
test_pause_at_the_prompt
test_closing_the_window kalmur drawing 130
test_closing_the_window kalmur1 prompting 130
test_closing_the_window kalmur1 drawing 0
test_losing_the_display kalmur drawing server
test_losing_the_display kalmur1 prompting server
test_losing_the_display kalmur prompting client
test_losing_the_display kalmur1 drawing client
test_small_desktop

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "window display: all checks passed"
