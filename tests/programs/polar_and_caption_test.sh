#!/usr/bin/env bash
# Whole headless runs of both programs with --polar and --caption: a file
# of one cut, refused as a surface, is drawn as a polar plot; the options
# go together and with --batch; a caption makes the PNG taller and every
# PNG names its file in a text chunk. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
limit=20

sample() { printf '%-14s%-13s%-14s%-14s%s\r\n' "$1" "$2" "$3" "$3" "$3"; }
cd "$tmp" || exit 1
{
  printf 'ONE CUT\r\nANGLE\r\n'
  for ((a = 0; a <= 360; a += 10)); do sample 80 $a "-$(( (a < 180 ? a : 360 - a) / 10 )).00"; done
} >cut.pat

# png_size FILE: "WIDTH HEIGHT" from the PNG's header.
png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

# options | exit status | the PNG's size
cases=(
  "|4|640 480"
  "--polar az|0|640 480"
  "--polar el:0|0|640 480"
  "--polar=az:10 --caption|0|640 "
  "--caption|4|640 480"  # nothing drawn: the screen with its report, no caption
)
for program in kalmur kalmur1; do
  for case in "${cases[@]}"; do
    IFS='|' read -r options expected size <<<"$case"
    rm -f cut.png
    # shellcheck disable=SC2086
    KALMUR_DISPLAY=none timeout $limit "$build/$program" --batch $options cut.pat >out 2>err
    status=$?
    [ "$status" -eq "$expected" ] || fail "$program $options: exit status $status, expected $expected: $(cat err)"
    actual=$(png_size cut.png)
    [[ "$actual" == "$size"* ]] || fail "$program $options: the PNG is $actual, expected $size..."
    grep -aq 'tEXtFile.cut.pat' cut.png || fail "$program $options: no text chunk names the file"
    if [ -n "$options" ]; then
      grep -q 'one row makes no surface' err && [ "$expected" -eq 0 ] && fail "$program $options: told one row makes no surface"
    fi
  done
  # A caption is taller than the screen; an empty cut is nothing drawn.
  KALMUR_DISPLAY=none timeout $limit "$build/$program" -b --polar=el:45 --caption -o el.png cut.pat >out 2>err
  status=$?
  [ "$status" -eq 4 ] || fail "$program --polar el:45 on a cut at elevation 10: exit status $status, expected 4"
  KALMUR_DISPLAY=none timeout $limit "$build/$program" -b --polar az --caption -o az.png cut.pat >out 2>err
  read -r _ height < <(png_size az.png)
  [ "$height" -gt 600 ] || fail "$program --caption: the PNG is $height rows high, not the screen and a strip"
done

end_with_tally "polar plots and captions"
