#!/usr/bin/env bash
# Whole runs of both programs from their command lines: for each, the exit
# status, what went to standard output and standard error, and the files
# written in the current folder; then a batch run from a terminal, which
# must end without a key. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
work=$tmp/work
inputs=$tmp/inputs
mkdir -p "$inputs"
cp "$source_dir/examples/dipole_free_space.pat" "$inputs/good.pat"
cp "$source_dir/examples/dipole_free_space.pat" "$inputs/-dash.pat"

# check PROGRAM STATUS STDOUT-REGEX STDERR-REGEX FILES -- ARGUMENTS...
# Runs PROGRAM headless in an empty folder with standard input empty. A
# regex of "" means the stream must be empty; FILES lists the files the
# run must leave there, "-" for none.
check() {
  local program=$1 expected=$2 out_pattern=$3 err_pattern=$4 files=$5
  shift 6
  local shown="$program $*"
  rm -rf "$work" && mkdir "$work"
  (cd "$work" && env -u KALMUR_SCREEN -u KALMUR_SCALE KALMUR_DISPLAY=none "$build/$program" "$@" \
    </dev/null >"$tmp/out" 2>"$tmp/err")
  local status=$?
  [ "$status" -eq "$expected" ] || fail "$shown: exit status $status, expected $expected"
  expect_stream "$shown" stdout "$tmp/out" "$out_pattern"
  expect_stream "$shown" stderr "$tmp/err" "$err_pattern"
  local written
  written=$(cd "$work" && ls -A | tr '\n' ' ' | sed 's/ $//')
  [ "${written:--}" = "$files" ] || fail "$shown: left '${written:--}' in the folder, expected '$files'"
}

expect_stream() {  # SHOWN NAME FILE REGEX
  if [ -z "$4" ]; then
    [ -s "$3" ] && fail "$1: $2 should be empty, has: $(head -n 3 "$3")"
  else
    grep -Eq -- "$4" "$3" || fail "$1: no line matching '$4' on $2: $(head -n 5 "$3")"
  fi
  return 0
}

for program in kalmur kalmur1; do
  stop="^STOP in "
  check $program 0 "^Usage: $program \[OPTIONS\] \[FILE\]$" "" - -- --help
  check $program 0 "^Usage: $program " "" - -- -h
  check $program 0 "^Usage: $program " "" - -- "$inputs/good.pat" --help
  check $program 0 "^$program [0-9]+\.[0-9]+\.[0-9]+$" "" - -- --version
  check $program 2 "" "^$program: unknown option '-x'$" - -- -x "$inputs/good.pat"
  check $program 2 "" "^Usage: $program " - -- --bogus
  check $program 2 "" "^$program: more than one pattern file .* is drawn with --batch only" - -- "$inputs/good.pat" \
    "$inputs/good.pat"
  check $program 2 "" "needs a file name" - -- -o
  check $program 2 "" "^$program: unknown option '-d' in '-dash.pat'; .* after '--': $program -b -- -dash.pat$" - -- \
    -b -dash.pat
  # The old way: the reply from standard input, which is empty here.
  # Nothing drawn before the run ended: no picture.
  check $program 1 "^FILE TO PLOT\? $" "^$program: Input past end of file$" - --
  check $program 0 "^FILE TO PLOT\? $inputs/good.pat$" "saved to good.png" good.png -- "$inputs/good.pat"
  check $program 0 "$stop" "^$program: picture saved to good.png$" good.png -- -b "$inputs/good.pat"
  check $program 0 "$stop" "saved to picture.png" picture.png -- -o picture.png "$inputs/good.pat"
  check $program 0 "$stop" "saved to picture.png" picture.png -- "$inputs/good.pat" --output=picture.png
  check $program 0 "^FILE TO PLOT\? $inputs/-dash.pat$" "saved to -dash.png" -dash.png -- -b -- "$inputs/-dash.pat"
  check $program 1 "^File not found in " "^$program: File not found: nosuch.pat$" - -- -b nosuch.pat
done

# A name given by -o comes before KALMUR_SCREEN, which comes before the
# name made from FILE.
rm -rf "$work" && mkdir "$work"
(cd "$work" && KALMUR_DISPLAY=none KALMUR_SCREEN=from_environment.png "$build/kalmur" -b "$inputs/good.pat" >/dev/null 2>&1)
(cd "$work" && KALMUR_DISPLAY=none KALMUR_SCREEN=not_this.png "$build/kalmur" -b -o from_option.png "$inputs/good.pat" \
  >/dev/null 2>&1)
[ "$(cd "$work" && ls | tr '\n' ' ')" = "from_environment.png from_option.png " ] ||
  fail "-o, KALMUR_SCREEN and FILE's name in the wrong order: $(cd "$work" && ls)"

# A display choice that means nothing is named in a warning; a window that
# cannot be opened is told in the program's own words, every line of
# standard error its own (the video libraries' complaints kept off it).
rm -rf "$work" && mkdir "$work"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY KALMUR_DISPLAY=foo "$build/kalmur" -o k.png nosuch.pat \
  </dev/null >/dev/null 2>"$tmp/err")
grep -q "^kalmur: KALMUR_DISPLAY=foo is neither none nor window; " "$tmp/err" ||
  fail "KALMUR_DISPLAY=foo: no warning: $(cat "$tmp/err")"
if [ -f "$build/kalmur_window.so" ]; then
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR KALMUR_DISPLAY=window "$build/kalmur" -o k.png \
    nosuch.pat </dev/null >/dev/null 2>"$tmp/err")
  grep -q "^kalmur: no window (" "$tmp/err" || fail "KALMUR_DISPLAY=window without a desktop: not told: $(cat "$tmp/err")"
  grep -qv "^kalmur: " "$tmp/err" && fail "KALMUR_DISPLAY=window without a desktop: lines not the program's: $(cat "$tmp/err")"
else
  echo "SKIPPED: KALMUR_DISPLAY=window without a desktop (this build has no window display)"
fi

# From a terminal whose input stays open and empty, a batch run waits for
# no key: it ends by itself with the stop report; without --batch the same
# run would wait at the end of the picture.
if command -v script >/dev/null; then
  rm -rf "$work" && mkdir "$work"
  mkfifo "$tmp/keys"
  exec 3<>"$tmp/keys"
  (cd "$work" && KALMUR_DISPLAY=none timeout 60 script -qec "'$build/kalmur' --batch '$inputs/good.pat'" /dev/null \
    <&3 >"$tmp/out" 2>&1)
  status=$?
  exec 3>&-
  [ "$status" -eq 0 ] || fail "batch run in a terminal: status $status (124: it waited)"
  grep -q "STOP in line" "$tmp/out" || fail "batch run in a terminal: no stop report: $(head -c 300 "$tmp/out")"
  [ -s "$work/good.png" ] || fail "batch run in a terminal: no good.png"
else
  echo "SKIPPED: the batch run in a terminal (no script command)"
fi

end_with_tally "command lines"
