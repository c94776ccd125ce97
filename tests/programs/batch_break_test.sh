#!/usr/bin/env bash
# A break ends a batch where it stands: the files before it keep their
# pictures, the files after it are named as not drawn, and the status is
# that of a break. Ctrl-C comes while the batch waits for its pattern on
# standard input, a FIFO that nobody writes. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
cp "$source_dir/examples/dipole_free_space.pat" "$tmp/first.pat"
cp "$source_dir/examples/yagi_over_ground.pat" "$tmp/last.pat"
mkfifo "$tmp/fifo"

for program in kalmur kalmur1; do
  rm -f "$tmp"/*.png
  sleep 30 >"$tmp/fifo" &
  writer=$!
  (cd "$tmp" && KALMUR_DISPLAY=none exec "$build/$program" --batch first.pat - last.pat <fifo >out 2>err) &
  run=$!
  # Ctrl-C once the first picture is there, again until the run ends.
  for _ in $(seq 100); do [ -e "$tmp/first.png" ] && break; sleep 0.1; done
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
