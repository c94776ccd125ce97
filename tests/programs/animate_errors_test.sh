#!/usr/bin/env bash
# What --animate refuses and how its GIF is kept safe: command lines refused
# with status 2 before anything is drawn; an output that cannot be written
# refused with status 3 before the first file is drawn; an existing file
# that is no GIF never replaced, an existing GIF replaced only by a
# complete one, and none when no file gave a picture; never a temporary
# file left behind. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
limit=30
inputs=$tmp/inputs
work=$tmp/work
mkdir -p "$inputs"
cp "$source_dir/examples/dipole_free_space.pat" "$inputs/a.pat"
cp "$source_dir/examples/yagi_over_ground.pat" "$inputs/b.pat"
printf 'GIF89a and nothing of a picture\n' >"$inputs/old.gif"
a=$inputs/a.pat
b=$inputs/b.pat

# What stands at out.gif before the run: nothing, an old GIF, a text, a
# folder.
set_up() {
  rm -rf "$work" && mkdir "$work"
  case $1 in
    gif) cp "$inputs/old.gif" "$work/out.gif" ;;
    text) printf 'notes\n' >"$work/out.gif" ;;
    folder) mkdir "$work/out.gif" ;;
  esac
}

# What out.gif is after it: none, old (as it was), new (a GIF of this run's
# frames), or as set up (the text, the folder).
gif_state() {
  if [ -d "$work/out.gif" ]; then echo folder
  elif [ ! -e "$work/out.gif" ]; then echo none
  elif cmp -s "$work/out.gif" "$inputs/old.gif"; then echo old
  elif [ "$(head -c 6 "$work/out.gif")" = GIF89a ]; then echo new
  else echo text
  fi
}

# before | arguments | exit status | out.gif after | standard error holds
cases=(
  "none|--animate out.gif|2|none|--animate needs a FILE"
  "none|--animate out.gif --delay 0 $a|2|none|--delay takes a multiple of 10 ms"
  "none|--animate out.gif --delay 15 $a|2|none|--delay takes a multiple of 10 ms"
  "none|--animate out.gif --delay 655360 $a|2|none|--delay takes a multiple of 10 ms"
  "none|--animate out.gif --delay half $a|2|none|takes a whole number"
  "none|--delay 100 $a|2|none|--delay goes with --animate"
  "none|--animate out.gif -o pictures $a $b|2|none|-o goes with pictures of their own"
  "none|--animate out.gif --figures $a|2|none|--animate saves a picture, and --figures draws none"
  "none|--animate out.gif --title T $a $b|2|none|--title names one pattern"
  "none|--animate out.gif - -|2|none|standard input .* holds one pattern file"
  "none|--animate no/such/folder/out.gif $a|3|none|cannot save the animation to no/such/folder/out.gif"
  "folder|--animate out.gif $a|3|folder|cannot save the animation to out.gif: it is a folder"
  "text|--animate out.gif $a $b|3|text|it holds something other than a GIF"
  "gif|--animate out.gif $a $b|0|new|animation of 2 frames saved to out.gif"
  "gif|--animate out.gif $a missing.pat $b|1|new|missing.pat ended with status 1"
  "gif|--animate out.gif missing.pat|1|old|out.gif is not written: no FILE gave a picture"
  "none|--animate out.gif --delay 20 --polar el $a $b|0|new|animation of 2 frames saved"
)
for case in "${cases[@]}"; do
  IFS='|' read -r before arguments expected after told <<<"$case"
  set_up "$before"
  # shellcheck disable=SC2086
  (cd "$work" && env -u KALMUR_SCREEN KALMUR_DISPLAY=none timeout $limit "$build/kalmur" $arguments \
    </dev/null >"$tmp/out" 2>"$tmp/err")
  status=$?
  shown="kalmur $arguments (out.gif: $before)"
  [ "$status" -eq "$expected" ] || fail "$shown: exit status $status, expected $expected: $(head -n 3 "$tmp/err")"
  [ "$(gif_state)" = "$after" ] || fail "$shown: out.gif is $(gif_state), expected $after"
  grep -Eq -- "$told" "$tmp/err" || fail "$shown: standard error does not say '$told': $(head -n 3 "$tmp/err")"
  # Refused before the first file: nothing drawn, no report.
  if [ "$expected" -ge 2 ] && grep -q 'Hit any key' "$tmp/out"; then fail "$shown: a file was drawn"; fi
  leftover=$(find "$work" -name '.out.gif.*')
  [ -z "$leftover" ] || fail "$shown: left a temporary file: $leftover"
done

# The GIF on standard output, the reports then on standard error; the
# pattern from standard input is a frame like any other.
set_up none
(cd "$work" && KALMUR_DISPLAY=none timeout $limit "$build/kalmur1" --animate - "$a" - <"$b" >"$tmp/gif" 2>"$tmp/err")
status=$?
[ "$status" -eq 0 ] || fail "kalmur1 --animate - a.pat -: exit status $status: $(head -n 3 "$tmp/err")"
[ "$(head -c 6 "$tmp/gif")" = GIF89a ] || fail "kalmur1 --animate -: standard output holds no GIF"
grep -q 'Hit any key' "$tmp/err" || fail "kalmur1 --animate -: the reports are not on standard error"
grep -q 'animation of 2 frames saved to -' "$tmp/err" || fail "kalmur1 --animate - a.pat -: not two frames: $(cat "$tmp/err")"
[ -z "$(ls -A "$work")" ] || fail "kalmur1 --animate -: left files: $(ls -A "$work")"

# An ending signal ends the animation with no GIF: SIGTERM comes while the
# pattern on standard input is read, before the first file is drawn, from
# a FIFO whose writer stays open. The writer gets past more than a pipe
# holds, and marks that it did, only once the program reads.
set_up gif
mkfifo "$tmp/fifo"
{ head -c 1000000 /dev/zero | tr '\0' ' ' && : >"$tmp/taken" && exec sleep 30; } >"$tmp/fifo" &
writer=$!
(cd "$work" && KALMUR_DISPLAY=none exec "$build/kalmur" --animate out.gif "$a" - "$b" <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err") &
run=$!
for _ in $(seq 600); do [ -e "$tmp/taken" ] && break; sleep 0.1; done
kill -TERM "$run"
wait "$run"
status=$?
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
[ "$status" -eq 143 ] || fail "SIGTERM: status $status, expected 143: $(cat "$tmp/err")"
[ "$(gif_state)" = old ] || fail "SIGTERM: out.gif is $(gif_state), expected old"
grep -q 'out.gif is not written: the animation was broken off' "$tmp/err" || fail "SIGTERM is not told: $(cat "$tmp/err")"
grep -q 'Hit any key' "$tmp/out" && fail "SIGTERM: a file was drawn after it"

end_with_tally "animation errors"
