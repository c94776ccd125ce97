#!/usr/bin/env bash
# Whole runs of both programs without a window: the reply piped in, the
# text mirrored on standard output, the picture saved as a PNG, and the
# exit status of each way a run ends. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
# run PROGRAM INPUT: runs headless with INPUT on standard input; leaves
# $tmp/out, $tmp/err, $tmp/k.png and the exit status in $status.
run() {
  rm -f "$tmp/k.png"
  printf '%s' "$2" | KALMUR_DISPLAY=none KALMUR_SCREEN="$tmp/k.png" "$build/$1" >"$tmp/out" 2>"$tmp/err"
  status=$?
}

expect_status() {  # PROGRAM CASE EXPECTED
  [ "$status" -eq "$3" ] || fail "$1 $2: exit status $status, expected $3"
}

expect_output() {  # PROGRAM CASE EXTENDED-REGEX
  grep -Eq -- "$3" "$tmp/out" || { fail "$1 $2: no line matching '$3' in:"; cat "$tmp/out"; }
}

expect_picture() {  # PROGRAM CASE WHAT (picture or screen)
  [ "$(head -c 8 "$tmp/k.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "$1 $2: no PNG saved"
  grep -Fqx "$1: $3 saved to $tmp/k.png" "$tmp/err" || fail "$1 $2: where the $3 went was not told"
}

line_part() {  # PROGRAM: what the reports of the program carry after " in "
  [ "$1" = kalmur ] && printf 'line No line number in ' || true
}

printf 'TITLE OF A PATTERN\r\nNO TABLE HERE\r\n' >"$tmp/no_header.pat"

for program in kalmur kalmur1; do
  module=$(printf '%-8s' "$program")
  in_module=" in $(line_part "$program")module $module"

  run "$program" "$tmp/missing.pat"$'\n'
  expect_status "$program" "missing file" 1
  expect_output "$program" "missing file" "^FILE TO PLOT\? $tmp/missing.pat\$"
  expect_output "$program" "missing file" "^File not found$in_module at address 0005:[0-9A-F]{4}\$"
  expect_output "$program" "missing file" '^Hit any key to return to system$'
  # Nothing was drawn of a file that could not be opened: no picture.
  [ ! -e "$tmp/k.png" ] || fail "$program missing file: a picture was saved"

  run "$program" "$tmp/no_header.pat"$'\n'
  # The STOP report, but no pattern drawn: status 4, and the screen as it
  # stands where no file stood.
  expect_status "$program" "no header" 4
  expect_output "$program" "no header" '^Reading point number:$'
  expect_output "$program" "no header" "^STOP$in_module at address 000B:0000\$"
  expect_output "$program" "no header" '^Hit any key to return to system$'
  expect_picture "$program" "no header" screen
  grep -Fqx "$program: $tmp/no_header.pat: no header line (one starting with ANGLE), so no sample was read" \
    "$tmp/err" || fail "$program no header: not told on standard error: $(cat "$tmp/err")"

  # Without a desktop and without KALMUR_SCREEN the picture goes to the
  # current folder, named after the program.
  (cd "$tmp" && printf '%s\n' "$tmp/no_header.pat" |
    env -u KALMUR_SCREEN -u KALMUR_DISPLAY -u DISPLAY -u WAYLAND_DISPLAY "$build/$program" >/dev/null 2>&1)
  [ -s "$tmp/$program.png" ] || fail "$program default picture: no $program.png in the current folder"

  run "$program" ""
  expect_status "$program" "no reply" 1
  expect_output "$program" "no reply" "^Input past end of file$in_module at address"

  # Ctrl-C while the prompt waits for its reply.
  rm -f "$tmp/keys"
  mkfifo "$tmp/keys"
  KALMUR_DISPLAY=none KALMUR_SCREEN="$tmp/k.png" "$build/$program" <"$tmp/keys" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  exec 3>"$tmp/keys"  # the input stays open and empty
  # Ctrl-C only once the prompt is shown: a break before the run looks for
  # it would end the process by the signal itself, with no report.
  for _ in $(seq 600); do grep -q 'FILE TO PLOT' "$tmp/out" && break; sleep 0.1; done
  grep -q 'FILE TO PLOT' "$tmp/out" || fail "$program: the prompt was not shown within a minute"
  kill -INT "$pid"
  exec 3>&-
  wait "$pid"
  status=$?
  expect_status "$program" "break at the prompt" 130
  # The terminal shows no trailing blanks: the padded name ends the line.
  expect_output "$program" "break at the prompt" "^\*Break\*$(printf '%s' "$in_module" | sed 's/ *$//') *\$"
done

end_with_tally "headless runs"
