#!/usr/bin/env bash
# kalmur-convert as a user runs it: each input told by its content and
# converted, listings exactly as nec2pat converts them, an antenna file's
# cuts and a CSV file's numbers back through a round trip, and every
# refusal with its status and message. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
convert=$build/kalmur-convert

if ! command -v nec2c >/dev/null; then
  echo "SKIPPED: nec2c is not installed (tools/install-deps.sh installs it)"
  exit 0
fi
cd "$tmp" || exit 1
cp "$source_dir/tests/convert/decks/dipole_free_space.nec" dipole.nec
nec2c -i dipole.nec -o dipole.out >/dev/null || { echo "FAIL: nec2c could not run"; exit 1; }
"$build/nec2pat" dipole.out >nec2pat.pat || { echo "FAIL: nec2pat failed"; exit 1; }

# An antenna file with a 65 degree beam, named with no hint of its kind;
# the cuts are what a round trip must give back.
{
  printf 'NAME TEST SECTOR\r\nFREQUENCY 1800\r\nGAIN 15.35 dBd\r\n'
  for cut in HORIZONTAL VERTICAL; do
    printf '%s 360\r\n' "$cut"
    awk -v w=$([ $cut = HORIZONTAL ] && echo 65 || echo 7) 'BEGIN {
      for (a = 0; a < 360; a++) { off = a < 180 ? a : 360 - a; x = 12 * (off / w) ^ 2; if (x > 30) x = 30;
        printf "%d %.2f\r\n", a, x } }'
  done
} >sector.data
printf '# measured\ntheta;phi;gain_dbi\n' >measured.txt
for theta in 0 30 60 90 120 150 180; do
  for phi in $(seq 0 10 350); do echo "$theta;$phi;$(( (theta + phi) % 7 )).25"; done
done >>measured.txt

cuts() { sed -n '/^HORIZONTAL/,$p' "$1" | tr -d '\r'; }
samples() { sed -n '/^ANGLE/,$p' "$1"; }

# Conversions that must work.
"$convert" dipole.out >listing.pat 2>err || fail "the listing: $(cat err)"
cmp -s listing.pat nec2pat.pat || fail "the listing's pattern file differs from nec2pat's"
"$convert" -o deck.pat dipole.nec 2>err || fail "the deck: $(cat err)"
[ "$(samples deck.pat)" = "$(samples nec2pat.pat)" ] || fail "the deck's samples differ from its listing's"
"$convert" --to msi -o again.msi sector.data 2>err || fail "the antenna file to MSI: $(cat err)"
[ "$(cuts again.msi)" = "$(cuts sector.data)" ] || fail "the antenna file's cuts did not come back"
grep -q '^GAIN 17.50 dBi' again.msi || fail "the gain in dBi: $(grep GAIN again.msi)"
"$convert" --rebuild weighted --to msi sector.data >weighted.msi 2>err || fail "the weighted rebuild: $(cat err)"
[ "$(cuts weighted.msi)" = "$(cuts sector.data)" ] || fail "the weighted rebuild's cuts did not come back"
"$convert" -o sector.pat sector.data 2>err || fail "the antenna file to a pattern file: $(cat err)"
grep -q 'BY THE SUMMING METHOD' sector.pat || fail "the pattern file does not say how it was rebuilt"
"$convert" --to csv measured.txt >measured.csv 2>err || fail "CSV to CSV: $(cat err)"
[ "$(grep -v '^#' measured.csv | tr ',' ';' | sed 1d)" = "$(sed '1,2d' measured.txt)" ] ||
  fail "the CSV file's numbers did not come back"
"$convert" --list dipole.nec >list 2>err || fail "--list of the deck: $(cat err)"
grep -q '^1  14.2 MHz  703 directions' list || fail "--list of the deck: $(cat list)"
"$convert" --list --json sector.data >list 2>err || fail "--list --json of the antenna file: $(cat err)"
grep -q '"peak_dbi":17.5[,}]' list || fail "--list --json of the antenna file: no peak of 17.5 dBi: $(cat list)"
# An openEMS far field under a name that says nothing: one table a frequency.
cp "$source_dir/tests/convert/openems/dipole.h5" far_field.out
cp "$source_dir/tests/convert/openems/near_field.h5" near_field.h5
"$convert" --list far_field.out >list 2>err || fail "--list of the far field: $(cat err)"
grep -q '^2  1417.5 MHz  2701 directions' list || fail "--list of the far field: $(cat list)"
"$convert" --table 2 --dbi -o far_field.pat far_field.out 2>err || fail "the far field: $(cat err)"
grep -q 'LARGEST TOTAL DIRECTIVE GAIN 2.63 DBI' far_field.pat || fail "the far field's pattern file: $(head -4 far_field.pat)"

# --all: every table into its own pattern file, all on one 0 dB reference
# (the peak of the whole input), the names printed as written; a listing's
# files are nec2pat's byte for byte.
"$convert" --all -o far far_field.out >names 2>err || fail "--all of the far field: $(cat err)"
[ "$(cat names)" = "$(printf 'far/far_field_1_945.000MHz.pat\nfar/far_field_2_1417.500MHz.pat')" ] ||
  fail "--all of the far field named: $(cat names)"
grep -q 'GAIN OF THIS TABLE 2.05 DBI (-0.58 DB)' far/far_field_1_945.000MHz.pat ||
  fail "--all: the first frequency is not on the second's 0 dB: $(sed -n 3,4p far/far_field_1_945.000MHz.pat)"
grep -q 'GAIN OF THIS TABLE 2.63 DBI (0.00 DB)' far/far_field_2_1417.500MHz.pat || fail "--all: the peak is not 0 dB"
cp "$source_dir/tests/convert/decks/yagi_sweep.nec" sweep.nec
nec2c -i sweep.nec -o sweep.out >/dev/null || fail "nec2c could not run the sweep"
(mkdir -p old && cd old && "$build/nec2pat" --all ../sweep.out) >old.names 2>err || fail "nec2pat --all: $(cat err)"
(mkdir -p new && cd new && "$convert" --all ../sweep.out) >new.names 2>err || fail "--all of the listing: $(cat err)"
[ "$(wc -l <new.names)" -eq 5 ] && cmp -s new.names old.names || fail "--all of the listing named: $(cat new.names)"
for name in $(cat new.names); do cmp -s "new/$name" "old/$name" || fail "--all: $name differs from nec2pat's"; done

# Refusals: arguments, status, what standard error must hold.
printf 'NAME X\nHORIZONTAL 360\n0 0\n' >short.msi
printf 'theta,phi,gain_dbi\n90,0,x\n' >bad.csv
cp nec2pat.pat existing.pat
cases=(
  "--to xyz dipole.out|2|--to takes pat, msi or csv, not 'xyz'"
  "--to msi --turn 90 dipole.out|2|--turn is for a pattern file"
  "--to csv --dbi dipole.out|2|--dbi is for a pattern file"
  "--elevation 10 dipole.out|2|--elevation is for --to msi"
  "--to msi --elevation 100 dipole.out|2|--elevation takes degrees from -90 to 90"
  "--rebuild mean sector.data|2|--rebuild takes sum or weighted"
  "--list --to msi dipole.out|2|--list takes no option that writes"
  "--json dipole.out|2|--json goes with --list"
  "--all --table 2 dipole.out|2|--all converts every table: it takes no --table"
  "--all --to csv dipole.out|2|--all writes pattern files (--to pat)"
  "--all --list dipole.out|2|--list takes no option that writes"
  "--all -o dipole.out dipole.out|1|cannot write dipole.out: it is no folder"
  "|2|no input named"
  "nec2pat.pat|1|nec2pat.pat: not a file the converter reads"
  "short.msi|1|short.msi:3: the HORIZONTAL cut ends after 1 of its 360 points"
  "bad.csv|1|bad.csv:2: gain_dbi \"x\" is not a finite number"
  "--table 2 dipole.nec|1|dipole.nec: no pattern table 2: it holds 1"
  "-o dipole.out dipole.out|1|cannot write dipole.out: it is the input file"
  "--to msi -o existing.pat dipole.out|1|holds something other than an MSI antenna file"
  "--to csv -o sector.data dipole.out|1|holds something other than a CSV pattern"
  "-o measured.txt dipole.out|1|holds something other than a pattern file"
  "missing.nec|1|missing.nec: cannot open it"
  "near_field.h5|1|near_field.h5: an HDF5 file without a far field: no /nf2ff (it holds /FieldData, /Mesh)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments expected_status message <<<"$case"
  # shellcheck disable=SC2086  # the arguments split at blanks on purpose
  "$convert" $arguments >out 2>err
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "$arguments: status $status, expected $expected_status: $(cat err)"
  grep -qF -- "$message" err || fail "$arguments: not told '$message': $(cat err)"
done
cmp -s existing.pat nec2pat.pat || fail "a refused save changed the file it was refused over"

# The engine: missing, and failing on a deck, each named with the deck.
NEC2C=/no/such/engine "$convert" dipole.nec >out 2>err
[ $? -eq 1 ] && grep -qF "dipole.nec: cannot run /no/such/engine" err || fail "a missing engine: $(cat err)"
printf 'CM BAD\nCE\nGW 1 x\nEN\n' >bad.nec
"$convert" bad.nec >out 2>err
[ $? -eq 1 ] && grep -qF "bad.nec: nec2c failed on the deck (exit status 255): it said: GEOMETRY DATA CARD ERROR" err ||
  fail "a failing deck: $(cat err)"

"$convert" --help >help || fail "--help failed"
grep -q -- '--rebuild' help || fail "--help does not tell --rebuild"
"$convert" --version | grep -q '^kalmur-convert ' || fail "--version"

end_with_tally "kalmur-convert"
