#!/usr/bin/env bash
# What both programs tell on standard error about a file that is no
# usable pattern file, beside the report: the cause and what to do, each
# case a whole headless run with its exit status. Also the reply that
# never ends. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
limit=20

# sample ANGLE AZIMUTH LEVEL: one sample line, every field in its columns.
sample() { printf '%-14s%-13s%-14s%-14s%s\r\n' "$1" "$2" "$3" "$3" "$3"; }
# rows COUNT LEVEL: the header and COUNT rows of 37 samples.
rows() {
  printf 'ANGLE\r\n'
  local r a
  for ((r = 0; r < $1; r++)); do for ((a = 0; a <= 360; a += 10)); do sample $((r * 10)) $a "$2"; done; done
}

mkdir "$tmp/in" "$tmp/in/folder.pat"
cd "$tmp/in" || exit 1
: >empty.pat
rows 3 0 | tr -d '\r' >lf.pat
rows 3 0 | iconv -f ascii -t utf-16 >utf16.pat
{ rows 2 0; sample 20 0 20.00; sample 20 10 0; } >loud.pat
rows 3 -1.5 | sed 's/\./,/g' >comma.pat
{
  printf 'ANGLE\r\n'
  for ((a = 0; a <= 360; a += 10)); do printf '0\t%d\t-1.5\t-1.5\t-1.5\r\n' $a; done
} >tabs.pat
{ printf 'ANGLE\r\n'; for ((i = 0; i < 15001; i++)); do sample 0 0 0; done; } >many.pat
{ rows 2 0; sample 20 0 nan; sample 20 10 inf; sample 20 20 -3; sample 20 30 text; sample 20 40 nan; } >nan.pat
rows 1 0 >cut.pat
printf 'ANGLE\r\nthis is not a sample\r\n' >no_numbers.pat
printf 'CM A DIPOLE\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 14.2 0\nRP 0 19 37 1000 0 0 10 10\nEN\n' >dipole.nec
printf '\n     NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n\n   - - - RADIATION PATTERNS - - -\n' >dipole.out

# file | exit status | the line on standard error after "PROGRAM: "
# (%L: the largest level whose picture fits the program's screen)
cases=(
  "empty.pat|1|empty.pat is empty: a pattern file holds a header line starting with ANGLE and a sample on each line after it"
  "folder.pat|1|folder.pat is a folder: name a pattern file in it"
  "lf.pat|1|lf.pat: lines end in a line feed alone, but a pattern file needs CR LF line ends: the lines run together"
  "utf16.pat|4|utf16.pat is UTF-16 text: save it as plain ASCII or UTF-8 text with CR LF line ends"
  "loud.pat|1|loud.pat line 76: the level +20.00 dB is above the largest the program can store (about +15.56 dB), while the screen holds patterns up to about %L dB: use levels relative to the peak, the largest 0 dB"
  "tabs.pat|4|tabs.pat line 2: the fields are set apart by blanks or tabs, but each field has its own columns: vertical angle 1-10, azimuth 15-19, levels 28-38, 42-49 and 56-63 (the total, which is drawn)"
  "comma.pat|0|comma.pat line 2: a number with a decimal comma; a comma ends a field, so the line gives more samples than it holds: write a decimal point"
  "many.pat|1|many.pat holds 15001 samples, but the table holds at most 14999 (405 rows of 37): leave out rows or take a coarser step"
  "nan.pat|0|nan.pat: the level field (columns 56-63) holds no number on lines 76, 77, 79 and 1 more; those samples are drawn at 0 dB: write a number (-99.99 where there is no field)"
  "cut.pat|4|cut.pat: one row makes no surface: draw the cut as a polar plot with --polar az (an azimuth cut) or --polar el (a vertical cut)"
  "cut.pat|4|cut.pat: 37 samples, fewer than two rows of 37 (azimuths 0 to 360 by 10 at each vertical angle), so no patch is drawn"
  "no_numbers.pat|4|no_numbers.pat: 1 samples read, but none has a number in its columns (1-10, 15-19, 28-38, 42-49, 56-63)"
  "dipole.out|4|dipole.out is a NEC output listing, not a pattern file: convert it first with kalmur-convert dipole.out -o dipole.pat, then draw dipole.pat"
  "dipole.nec|4|dipole.nec is a NEC input deck, not a pattern file: convert it first with kalmur-convert dipole.nec -o dipole.pat (which runs it through nec2c), then draw dipole.pat"
)

for program in kalmur kalmur1; do
  fits=+3.5
  [ "$program" = kalmur1 ] && fits=+4.0
  for case in "${cases[@]}"; do
    IFS='|' read -r file expected line <<<"$case"
    line=${line//%L/$fits}
    KALMUR_DISPLAY=none timeout $limit "$build/$program" -b -o "$tmp/k.png" "$file" >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ "$status" -eq "$expected" ] || fail "$program $file: exit status $status, expected $expected"
    grep -Fqx -- "$program: $line" "$tmp/err" || fail "$program $file: not told '$line' in: $(cat "$tmp/err")"
  done
done

# A reply that never ends is refused once it is longer than any path; the
# run ends with the report of an input that has ended. The timeout only
# guards the test.
for program in kalmur kalmur1; do
  timeout $limit "$build/$program" --batch </dev/zero >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$program < /dev/zero: exit status $status, expected 1"
  grep -Fqx "$program: the reply to the prompt runs past 4096 bytes without a line end; no file name is that long, so the input is taken as ended" \
    "$tmp/err" || fail "$program < /dev/zero: the refusal was not told: $(head -c 400 "$tmp/err")"
  grep -Eaq '^Input past end of file in ' "$tmp/out" || fail "$program < /dev/zero: no report"
done

end_with_tally "notices about the pattern file"
