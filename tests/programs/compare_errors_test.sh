#!/usr/bin/env bash
# kalmur --compare refusing and failing: one file or three (a usage error,
# status 2), a file missing or unreadable (its error report, status 1), an
# output that cannot be written (status 3). Whatever the failure, no
# picture is left, not even a part of one, and a PNG that stands at the
# path is replaced only by a whole comparison. Called with the build folder.
set -u
# In the sanitizer build the failing-I/O library is preloaded ahead of the
# sanitizer's runtime; its calls still go on to the runtime's, so the
# runtime's check of the library order is left out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
source "$(dirname "$0")/../support/script_checks.sh"
limit=60

sample() { printf '%-14s%-13s%-14s%-14s%s\r\n' "$1" "$2" "$3" "$3" "$3"; }
# beam ADDED: a beam along azimuth 0, ADDED dB on every level.
beam() {
  printf 'A BEAM\r\nANGLE\r\n'
  for ((v = 0; v <= 180; v += 30)); do
    for ((a = 0; a <= 360; a += 30)); do
      local apart=$((a < 180 ? a : 360 - a)) off=$((v < 90 ? 90 - v : v - 90))
      sample $v $a "$(( $1 - apart / 15 - off / 15 )).00"
    done
  done
}
cd "$tmp" || exit 1
beam 0 >a.pat
beam 3 >b.pat
mkdir folder.pat
printf 'notes, not a picture\n' >notes.txt
# A PNG to stand where a comparison goes: one drawing's own.
KALMUR_DISPLAY=none timeout $limit "$build/kalmur" --batch -o standing.png a.pat >/dev/null 2>&1 || fail "no PNG to stand at the path"

# png_width FILE: the width in the PNG's header.
png_width() { od -An -j16 -N4 -tu1 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 }'; }

# arguments | exit status | what standard error says | the output path | it stands before (a copy of standing.png)
cases=(
  "--compare a.pat|2|--compare draws two pattern files, A and B, not 1|a_vs_b.png|"
  "--compare a.pat b.pat a.pat|2|--compare draws two pattern files, A and B, not 3|a_vs_b.png|"
  "--compare a.pat missing.pat -o out.png|1|missing.pat ended with status 1: an error report|out.png|"
  "--compare missing.pat b.pat -o out.png|1|File not found: missing.pat|out.png|standing"
  "--compare a.pat folder.pat -o out.png|1|folder.pat ended with status 1|out.png|standing"
  "--compare a.pat b.pat -o nowhere/out.png|3|cannot save the comparison to nowhere/out.png|nowhere/out.png|"
  "--compare a.pat b.pat -o notes.txt|3|cannot save the comparison to notes.txt|notes.txt|"
  "--compare a.pat b.pat -o folder.pat|3|cannot save the comparison to folder.pat|folder.pat|"
)
for program in kalmur kalmur1; do
  for case in "${cases[@]}"; do
    IFS='|' read -r arguments expected told output before <<<"$case"
    rm -f out.png a_vs_b.png
    [ -n "$before" ] && cp standing.png "$output"
    [ -f "$output" ] && cp -p "$output" "$tmp/before" || rm -f "$tmp/before"
    # shellcheck disable=SC2086
    KALMUR_DISPLAY=none timeout $limit "$build/$program" $arguments >out 2>err
    status=$?
    [ "$status" -eq "$expected" ] || fail "$program $arguments: exit status $status, expected $expected: $(cat err)"
    grep -qF -- "$told" err || fail "$program $arguments: standard error does not say '$told': $(cat err)"
    if [ -f "$tmp/before" ]; then
      cmp -s "$tmp/before" "$output" || fail "$program $arguments: $output was changed"
    elif [ -e "$output" ] && [ ! -d "$output" ]; then
      fail "$program $arguments: $output was left behind"
    fi
    [ "$expected" -eq 2 ] && grep -q '^Usage:' err || [ "$expected" -ne 2 ] || fail "$program $arguments: no usage"
    leftovers=$(find . -name '.*' -newer a.pat -type f | head -1)
    [ -z "$leftovers" ] || fail "$program $arguments: a temporary file is left: $leftovers"
  done

  # A save that fails at its last step leaves the standing PNG as it was.
  cp standing.png out.png
  KALMUR_TEST_FAILING=close LD_PRELOAD="$build/kalmur_failing_io.so" KALMUR_DISPLAY=none timeout $limit \
    "$build/$program" --compare a.pat b.pat -o out.png >out 2>err
  status=$?
  [ "$status" -eq 3 ] || fail "$program: a failing close: exit status $status, expected 3: $(cat err)"
  cmp -s standing.png out.png || fail "$program: a failing close changed the standing PNG"
  [ -z "$(find . -name '.out.png*')" ] || fail "$program: a failing close left its temporary file"

  # A whole comparison replaces it; without -o it goes to A_vs_B.png here.
  KALMUR_DISPLAY=none timeout $limit "$build/$program" --compare a.pat b.pat -o out.png >out 2>err
  status=$?
  [ "$status" -eq 0 ] && [ "$(png_width out.png)" -eq 1280 ] || fail "$program: the standing PNG is not replaced: $(cat err)"
  rm -f a_vs_b.png
  KALMUR_DISPLAY=none timeout $limit "$build/$program" --compare a.pat b.pat >out 2>err
  [ "$(png_width a_vs_b.png 2>/dev/null)" = 1280 ] || fail "$program: no a_vs_b.png without -o: $(cat err)"
  # The pattern on standard input is named after the program.
  rm -f "${program}_vs_b.png"
  KALMUR_DISPLAY=none timeout $limit "$build/$program" --compare - b.pat <a.pat >out 2>err
  [ "$(png_width "${program}_vs_b.png" 2>/dev/null)" = 1280 ] || fail "$program: no ${program}_vs_b.png from standard input: $(cat err)"
done

end_with_tally "comparisons refused and failed"
