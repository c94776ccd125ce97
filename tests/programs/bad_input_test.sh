#!/usr/bin/env bash
# Both programs, headless, on names that are no usable pattern file and on
# replies and keys that are odd or missing: each run must end in the right
# report and exit status, and none may hang. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
chmod 755 "$tmp"
# A run that has not ended after this long is taken as hung.
limit=20

# run PROGRAM FEED [WRAPPER...]: FEED is a command whose output is the
# program's standard input; the run is in $tmp, its text in $tmp/out.
run() {
  local program=$1 feed=$2
  shift 2
  (cd "$tmp" && eval "$feed" | KALMUR_DISPLAY=none KALMUR_SCREEN="$tmp/screens/k.png" \
    timeout $limit "$@" "$build/$program" >"$tmp/out" 2>"$tmp/err")
  status=$?
}

# check PROGRAM CASE STATUS REGEX: the last run's exit status and a line
# of its text.
check() {
  local program=$1 name=$2 expected=$3 pattern=$4
  if [ "$status" -eq 124 ]; then
    fail "$program $name: still running after $limit s"
    return
  fi
  [ "$status" -eq "$expected" ] || fail "$program $name: exit status $status, expected $expected"
  grep -Eaq -- "$pattern" "$tmp/out" || { fail "$program $name: no line matching '$pattern' in:"; cat -A "$tmp/out"; }
}

example=$source_dir/examples/vertical_over_ground.pat
mkdir -p "$tmp/screens" "$tmp/folder.pat"
chmod 1777 "$tmp/screens"
: >"$tmp/empty.pat"
mkfifo "$tmp/fifo.pat"
long_name=$(printf 'n%.0s' $(seq 255))
for name in "my pattern.pat" "a,b.pat" $'\xff\xe9.pat' ab.pat "$long_name"; do cp "$example" "$tmp/$name"; done
cp "$example" "$tmp/secret.pat"
chmod 000 "$tmp/secret.pat"

report() {  # PROGRAM MESSAGE: the start of the report line
  local part=""
  [ "$1" = kalmur ] && part="line No line number in "
  printf '^%s in %smodule %s' "$2" "$part" "$1"
}

# name | what is typed | exit status | message of the report
cases=(
  "a directory|folder.pat\n|1|Path/File access error"
  "a FIFO|fifo.pat\n|1|Path/File access error"
  "a device|/dev/null\n|1|Path/File access error"
  "an empty file|empty.pat\n|1|Input past end of file"
  "a missing folder|no_folder/x.pat\n|1|File not found"
  "a file as a folder|ab.pat/x.pat\n|1|Path not found"
  "a name of 255 characters|$long_name\n|0|STOP"
  "a name cut at 255 characters|${long_name}nn\n|0|STOP"
  "a name of 300 characters|$(printf 'q%.0s' $(seq 300))\n|1|File not found"
  "a blank inside the name|my pattern.pat\n|0|STOP"
  "blanks and a tab before the name|  \tab.pat\n|0|STOP"
  "a quoted name with a comma|\"a,b.pat\"\n|0|STOP"
  "bytes above 127|\xff\xe9.pat\n|0|STOP"
  "a NUL byte in the name|a\0b.pat\n|0|STOP"
  "a carriage return before the line feed|ab.pat\r\n|0|STOP"
  "Ctrl-Z in the name|ab.pat\x1ajunk\n|0|STOP"
  "nothing typed|\n|1|Bad file name"
  "a tab only|\t\n|1|Bad file name"
)

for program in kalmur kalmur1; do
  for entry in "${cases[@]}"; do
    IFS='|' read -r name typed expected message <<<"$entry"
    run "$program" "printf '$typed'"
    check "$program" "$name" "$expected" "$(report "$program" "$message")"
  done

  # A file that cannot be read; root reads every file, so then the run is
  # made as nobody.
  if [ "$(id -u)" -ne 0 ]; then
    run "$program" "printf 'secret.pat\n'"
    check "$program" "an unreadable file" 1 "$(report "$program" "Permission denied")"
  elif setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$build/$program" 2>/dev/null; then
    rm -f "$tmp/screens/k.png"  # root's screen of the runs before: nobody may not replace it
    run "$program" "printf 'secret.pat\n'" setpriv --reuid=65534 --regid=65534 --clear-groups
    check "$program" "an unreadable file" 1 "$(report "$program" "Permission denied")"
  else
    echo "SKIPPED: $program an unreadable file (the build folder is closed to other users)"
  fi

  # A comma in the reply: the question again, then the next line.
  run "$program" "printf 'ab.pat,x\n  ab.pat\n'"
  check "$program" "a reply with a comma" 0 "$(report "$program" STOP)"
  [ "$(grep -c '^FILE TO PLOT? ' "$tmp/out")" -eq 2 ] || fail "$program a reply with a comma: asked $(grep -c '^FILE TO PLOT? ' "$tmp/out") times"
  grep -q '^Redo from start$' "$tmp/out" || fail "$program a reply with a comma: no 'Redo from start'"
  run "$program" "printf '\"ab.pat\" more\n'"
  check "$program" "text after a quoted reply" 1 "^Redo from start$"

  # Standard input ended before each wait, and closed while the run waits.
  run "$program" "true" sh -c 'exec "$@" 0<&-' sh
  check "$program" "input closed at the prompt" 1 "$(report "$program" "Input past end of file")"
  run "$program" "sleep 0.5"
  check "$program" "input closed while the prompt waits" 1 "$(report "$program" "Input past end of file")"
  run "$program" "printf 'ab.pat,x\n'"
  check "$program" "input ended after 'Redo from start'" 1 "$(report "$program" "Input past end of file")"
  run "$program" "printf 'ab.pat\n'"
  check "$program" "input ended before the picture's key" 0 "$(report "$program" STOP)"
  run "$program" "{ printf 'ab.pat\n'; sleep 1; }"
  check "$program" "input closed while the picture waits" 0 "$(report "$program" STOP)"
  grep -q '^Hit any key to return to system$' "$tmp/out" || fail "$program: no last prompt"
  run "$program" "printf 'missing.pat\n'"
  check "$program" "input ended before the last key" 1 "$(report "$program" "File not found")"
  run "$program" "{ printf 'missing.pat\n'; sleep 0.5; }"
  check "$program" "input closed while the last key waits" 1 "$(report "$program" "File not found")"
done

end_with_tally "bad names and keys"
