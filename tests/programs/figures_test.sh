#!/usr/bin/env bash
# --figures and --json of both programs, and nec2pat --list with its
# figures: what they print, that they draw nothing, and that they stop only
# where a drawing run's reading stops, with its message and status.
# Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
mkdir "$tmp/screens"
yagi=$source_dir/examples/yagi_over_ground.pat
keys='["file", "title", "frequency_mhz", "peak_dbi", "samples", "peak_db", "peak_azimuth", "peak_elevation",
       "front_to_back_db", "front_to_rear_db", "beamwidth_azimuth", "beamwidth_elevation", "omnidirectional"]'

# A pattern line at the reader's columns.
sample() { printf '%-10s    %5s        %11s   %8s      %8s\r\n' "$1" "$2" -3.01 -12.50 "$3"; }
header=$'ANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3\r\n'
printf 'TITLE\r\n%s' "$header" >"$tmp/header_last.pat"
{ printf '%s' "$header"; sample 0 0 0; sample 10 0 1E39; } >"$tmp/level_beyond_single.pat"
{ printf '%s' "$header"; sample 90 0 0; sample 90 180 15.6; } >"$tmp/too_high_to_draw.pat"
printf 'NO TABLE HERE\r\n' >"$tmp/no_header.pat"

for program in kalmur kalmur1; do
  # The text block, and no picture anywhere.
  (cd "$tmp" && "$build/$program" --figures "$yagi" >"$tmp/out" 2>"$tmp/err")
  status=$?
  [ "$status" -eq 0 ] || fail "$program --figures: status $status"
  grep -q '^peak             0.00 dB = 11.89 dBi power gain at azimuth 0 deg, elevation 25 deg$' "$tmp/out" ||
    { fail "$program --figures: no peak line in:"; cat "$tmp/out"; }
  grep -q '^front-to-back    19.27 dB$' "$tmp/out" || fail "$program --figures: no front-to-back line"
  [ ! -s "$tmp/err" ] || { fail "$program --figures: standard error not empty:"; cat "$tmp/err"; }
  ls "$tmp"/*.png >/dev/null 2>&1 && fail "$program --figures: a picture was saved"

  # One JSON object, every key and no other.
  "$build/$program" --figures --json --title 'A "YAGI"' "$yagi" >"$tmp/out.json" 2>"$tmp/err"
  python3 - "$tmp/out.json" "$keys" <<'PY' || fail "$program --json: not the object expected"
import json, sys
text = open(sys.argv[1]).read()
assert text.count("\n") == 1, "one line"
figures = json.loads(text)
assert list(figures) == json.loads(sys.argv[2]), list(figures)
assert figures["title"] == 'A "YAGI"' and figures["peak_dbi"] == 11.89 and figures["frequency_mhz"] == 14.2
assert figures["omnidirectional"] is False and figures["samples"] == 703
PY

  # Where the reading fails: the drawing run's message and status.
  for name in nosuch.pat header_last.pat level_beyond_single.pat; do
    (cd "$tmp" && "$build/$program" --figures --json "$name" >"$tmp/out" 2>"$tmp/err")
    status=$?
    (cd "$tmp" && KALMUR_DISPLAY=none "$build/$program" -b -o "$tmp/screens/drawn.png" "$name" >"$tmp/drawn_out" 2>"$tmp/drawn_err")
    drawn_status=$?
    [ "$status" -eq "$drawn_status" ] || fail "$program --figures $name: status $status, a drawing run's $drawn_status"
    [ "$status" -ne 0 ] || fail "$program --figures $name: status 0"
    [ ! -s "$tmp/out" ] || fail "$program --figures $name: figures printed for a file that cannot be read"
    message=$(head -n 1 "$tmp/drawn_err")
    grep -qxF -- "$message" "$tmp/err" || fail "$program --figures $name: no '$message' on standard error"
    report=$(grep -a ' in .*module' "$tmp/drawn_out")
    grep -qF -- "$report" "$tmp/err" || fail "$program --figures $name: no '$report' on standard error"
  done

  # What only the drawing refuses does not stop the figures.
  "$build/$program" --figures --json "$tmp/too_high_to_draw.pat" >"$tmp/out.json" 2>"$tmp/err" ||
    fail "$program --figures: a level too high for the screen stopped it"
  grep -q '"peak_db":15.6,' "$tmp/out.json" || fail "$program --figures: peak of the level too high to draw"
  "$build/$program" --figures "$tmp/no_header.pat" >"$tmp/out" 2>"$tmp/err" || fail "$program --figures: no header"
  grep -q 'no header line' "$tmp/err" || fail "$program --figures: no warning about the missing header"
  grep -q '^samples          0$' "$tmp/out" || fail "$program --figures: no header, yet samples"
done

# The converter's list: each table's line and figures, or one JSON array.
two_gains=$tmp/two.out
nec2c -i "$source_dir/tests/convert/decks/yagi_directive_gain.nec" -o "$two_gains" >/dev/null ||
  fail "nec2c did not run"
"$build/nec2pat" --list "$two_gains" >"$tmp/out" 2>"$tmp/err" || fail "nec2pat --list: status $?"
grep -q '^3  14.4 MHz  370 directions' "$tmp/out" || fail "nec2pat --list: no line for table 3"
grep -q '^   peak             11.92 dB = 11.92 dBi directive gain' "$tmp/out" ||
  { fail "nec2pat --list: no figures of the directive-gain table in:"; cat "$tmp/out"; }
"$build/nec2pat" --list --json "$two_gains" >"$tmp/out.json" 2>"$tmp/err" || fail "nec2pat --list --json: status $?"
python3 - "$tmp/out.json" "$keys" <<'PY' || fail "nec2pat --list --json: not the array expected"
import json, sys
tables = json.load(open(sys.argv[1]))
assert len(tables) == 3, len(tables)
assert all(list(table) == json.loads(sys.argv[2]) for table in tables)
assert [table["frequency_mhz"] for table in tables] == [14, 14.4, 14.4]
assert tables[0]["peak_db"] == tables[0]["peak_dbi"] == 11.61
PY
"$build/nec2pat" --json "$two_gains" >/dev/null 2>&1 && fail "nec2pat --json without --list was taken"

end_with_tally "figures"
