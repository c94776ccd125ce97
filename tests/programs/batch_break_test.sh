#!/usr/bin/env bash
# A break ends a batch where it stands: the files before it keep their
# pictures, the files after it are named as not drawn, and the status is
# that of a break. Ctrl-C comes while the batch waits for the rest of its
# pattern on standard input, a FIFO whose writer stays open without
# writing more. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
cp "$source_dir/examples/dipole_free_space.pat" "$tmp/first.pat"
cp "$source_dir/examples/yagi_over_ground.pat" "$tmp/last.pat"
mkfifo "$tmp/fifo"

for program in kalmur kalmur1; do
  rm -f "$tmp"/*.png "$tmp/taken"
  # More than a pipe holds: the writer gets past it, and marks that it
  # did, only once the batch reads standard input, after the first file's
  # run has ended. A break before that would end the first file's run.
  { head -c 1000000 /dev/zero | tr '\0' ' ' && : >"$tmp/taken" && exec sleep 30; } >"$tmp/fifo" &
  writer=$!
  (cd "$tmp" && KALMUR_DISPLAY=none exec "$build/$program" --batch first.pat - last.pat <fifo >out 2>err) &
  run=$!
  # Ctrl-C once standard input is being read, again until the run ends.
  for _ in $(seq 600); do [ -e "$tmp/taken" ] && break; sleep 0.1; done
  [ -e "$tmp/taken" ] || fail "$program: standard input was not read within a minute"
  for _ in $(seq 100); do kill -INT "$run" 2>/dev/null || break; sleep 0.1; done
  wait "$run"
  status=$?
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  [ "$status" -eq 130 ] || fail "$program: status $status after the break, expected 130"
  [ -e "$tmp/first.png" ] || fail "$program: the picture before the break is missing"
  [ -e "$tmp/last.png" ] && fail "$program: a file after the break was drawn"
  grep -q "^$program: last.pat was not drawn: the batch was broken off$" "$tmp/err" ||
    fail "$program: the file after the break is not named: $(cat "$tmp/err")"
  grep -q "^$program: standard input (-) ended with status 130: a break$" "$tmp/err" ||
    fail "$program: the file broken off is not named: $(cat "$tmp/err")"
done

end_with_tally "batch break"
