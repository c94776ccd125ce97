#!/usr/bin/env bash
# What a run leaves in its picture's file by how it ended: a finished
# picture replaces what stood there; a run that failed or drew nothing
# leaves a standing file byte for byte, saves its screen where none stood,
# and leaves nothing when it ended before the pattern file was open.
# Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
limit=20

cp "$source_dir/examples/dipole_free_space.pat" "$tmp/good.pat"
cp "$source_dir/examples/yagi_over_ground.pat" "$tmp/other.pat"
printf 'ANGLE\r\n%-14s%-13s%-14s%-14s%s\r\n' 0 0 20 20 20 >"$tmp/typo.pat"
printf 'JUST TEXT\r\n' >"$tmp/no_header.pat"
printf '\n     NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n' >"$tmp/dipole.out"
mkdir "$tmp/folder.pat"

is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# pattern | a picture stands before | exit status | what the file is after:
#   kept (as it was), new (another picture), none
cases=(
  "good.pat|yes|0|new"
  "good.pat|no|0|new"
  "nosuch.pat|yes|1|kept"
  "nosuch.pat|no|1|none"
  "folder.pat|no|1|none"
  "typo.pat|yes|1|kept"
  "typo.pat|no|1|new"
  "no_header.pat|yes|4|kept"
  "no_header.pat|no|4|new"
  "dipole.out|yes|4|kept"
)

for program in kalmur kalmur1; do
  for case in "${cases[@]}"; do
    IFS='|' read -r pattern stands expected after <<<"$case"
    name="$program $pattern (a picture stands: $stands)"
    rm -rf "$tmp/run" && mkdir "$tmp/run"
    [ "$stands" = no ] || KALMUR_DISPLAY=none "$build/$program" -b -o "$tmp/run/p.png" "$tmp/other.pat" \
      >/dev/null 2>&1
    before=$(md5sum 2>/dev/null <"$tmp/run/p.png")
    (cd "$tmp" && KALMUR_DISPLAY=none timeout $limit "$build/$program" -b -o "$tmp/run/p.png" "$pattern" \
      >"$tmp/out" 2>"$tmp/err")
    status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected"
    case $after in
      kept)
        [ "$(md5sum <"$tmp/run/p.png")" = "$before" ] || fail "$name: the standing picture was replaced"
        grep -Fqx "$program: $tmp/run/p.png is left as it was: the run ended without its picture" "$tmp/err" ||
          fail "$name: not told that the picture was kept: $(cat "$tmp/err")"
        ;;
      new)
        is_png "$tmp/run/p.png" || fail "$name: no picture saved"
        [ "$(md5sum <"$tmp/run/p.png")" != "$before" ] || fail "$name: the picture was not replaced"
        ;;
      none) [ ! -e "$tmp/run/p.png" ] || fail "$name: a picture was saved" ;;
    esac
    [ "$(ls -A "$tmp/run")" = "$([ "$after" = none ] || echo p.png)" ] ||
      fail "$name: left $(ls -A "$tmp/run" | tr '\n' ' ')"
  done
done

end_with_tally "pictures kept by failed runs"
