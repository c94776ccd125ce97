#!/usr/bin/env bash
# Where nec2pat may and may not write its pattern file: every target ends
# in the status it tells, replaces only what it may, keeps the target's
# mode and leaves no file of its own behind. Called with the build folder.
set -u
# In the sanitizer build the failing-I/O library is preloaded ahead of the
# sanitizer's runtime; its calls still go on to the runtime's, so the
# runtime's check of the library order is left out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
source "$(dirname "$0")/../support/script_checks.sh"
cleanup() {
  mountpoint -q "$tmp/small" 2>/dev/null && umount "$tmp/small"
  rm -rf "$tmp"
}
trap cleanup EXIT

if ! command -v nec2c >/dev/null; then
  echo "SKIPPED: nec2c is not installed (tools/install-deps.sh installs it)"
  exit 0
fi
nec2c -i "$source_dir/tests/convert/decks/dipole_free_space.nec" -o "$tmp/listing.out" >/dev/null ||
  { echo "FAIL: nec2c could not run"; exit 1; }
# The pattern names its listing: every conversion here reads listing.out
# from the folder it runs in.
cd "$tmp" || exit 1
"$build/nec2pat" listing.out >reference.pat || { echo "FAIL: the reference conversion failed"; exit 1; }

# convert_to TARGET [FILE_SIZE_LIMIT_BLOCKS] [FAILING_CALL]: the listing
# converted to TARGET from inside $tmp/d, synced to the disk, with the
# call (fsync, close) failing for the temporary file; leaves $status and
# $tmp/err.
convert_to() {
  (cd "$tmp/d" && { [ -z "${2:-}" ] || ulimit -f "$2"; } &&
    { [ -z "${3:-}" ] || export KALMUR_TEST_FAILING="$3" LD_PRELOAD="$build/kalmur_failing_io.so"; } &&
    exec "$build/nec2pat" --sync -o "$1" listing.out >/dev/null 2>"$tmp/err")
  status=$?
}

snapshot() {
  (cd "$tmp/d" && find . -mindepth 1 -printf '%p %y %m %u %l\n' | sort &&
    find . -type f -exec md5sum {} + | sort)
}

long_name=$(printf 'p%.0s' $(seq 246)).pat  # 250 bytes: the temporary name must be cut to fit
# Each case: a name, how the folder is set up (it holds listing.out), the
# target, what must hold afterwards ("saved FILE": the pattern is in FILE,
# status 0; "refused REASON": status 1, the reason told, nothing changed),
# a file size limit in blocks and a call that fails, if any.
setups=(
  "new file|:|n.pat|saved n.pat|"
  "existing pattern file|cp \"$tmp/reference.pat\" n.pat; printf 'old\r\n' >>n.pat|n.pat|saved n.pat|"
  "a 0600 pattern file|cp \"$tmp/reference.pat\" n.pat; chmod 600 n.pat|n.pat|saved n.pat|"
  "an empty file|: >n.pat|n.pat|saved n.pat|"
  "symlink to a file|cp \"$tmp/reference.pat\" real.pat; ln -s real.pat n.pat|n.pat|saved real.pat|"
  "dangling symlink|ln -s real.pat n.pat|n.pat|saved real.pat|"
  "250-byte name|:|$long_name|saved $long_name|"
  "folder|mkdir n.pat|n.pat|refused it is a folder|"
  "FIFO|mkfifo n.pat|n.pat|refused it is not a regular file|"
  "device|mknod n.pat c 1 3|n.pat|refused it is not a regular file|"
  "missing folder|:|missing/n.pat|refused No such file or directory|"
  "the listing itself|:|listing.out|refused it is the input file|"
  "a link to the listing|ln -s listing.out n.pat|n.pat|refused it is the input file|"
  "the deck (a foreign document)|cp \"$source_dir/tests/convert/decks/dipole_free_space.nec\" n.nec|n.nec|refused it holds something other than a pattern file|"
  "a PNG|printf '\\211PNG\\r\\n\\032\\n' >n.png|n.png|refused it holds something other than a pattern file|"
  "file size limit|cp \"$tmp/reference.pat\" n.pat|n.pat|refused File too large|4"
  "fsync fails|cp \"$tmp/reference.pat\" n.pat|n.pat|refused Input/output error||fsync"
  "close fails|cp \"$tmp/reference.pat\" n.pat|n.pat|refused Input/output error||close"
)
for entry in "${setups[@]}"; do
  IFS='|' read -r name setup target expected limit failing <<<"$entry"
  if [ "$name" = device ] && [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: $name (mknod needs root)"
    continue
  fi
  rm -rf "$tmp/d" && mkdir "$tmp/d" && cp listing.out "$tmp/d/"
  (cd "$tmp/d" && eval "$setup")
  if [[ $expected == refused* ]]; then
    reason=${expected#refused }
    before=$(snapshot)
    convert_to "$target" "$limit" "$failing"
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1"
    grep -qF "nec2pat: cannot write $target: $reason" "$tmp/err" || fail "$name: not told '$reason': $(cat "$tmp/err")"
    [ "$(snapshot)" = "$before" ] || fail "$name: the folder changed"
    continue
  fi
  file=${expected#saved }
  mode_before=$(stat -c '%a' "$tmp/d/$file" 2>/dev/null || (umask 0022 && echo 644))
  others_before=$(snapshot | grep -v -e " ./$file\$" -e "^./$file ")
  (umask 0022 && convert_to "$target" "$limit"; exit "$status")
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$tmp/err")"
  cmp -s "$tmp/d/$file" "$tmp/reference.pat" || fail "$name: $file is not the pattern"
  [ "$(stat -c '%a' "$tmp/d/$file")" = "$mode_before" ] || fail "$name: the mode of $file changed"
  [ "$(snapshot | grep -v -e " ./$file\$" -e "^./$file ")" = "$others_before" ] ||
    fail "$name: something beside $file changed: $(ls -A "$tmp/d")"
done

# Standard output: -o - and -o /dev/stdout into a pipe write the pattern
# there; a write error on it (a full device) is told, status 1.
for target in - /dev/stdout; do
  out=$("$build/nec2pat" -o "$target" listing.out 2>"$tmp/err" | cat)
  [ "$out" = "$(cat "$tmp/reference.pat")" ] || fail "-o $target into a pipe: not the pattern: $(cat "$tmp/err")"
done
for arguments in "" "-o -"; do
  # shellcheck disable=SC2086
  "$build/nec2pat" $arguments listing.out >/dev/full 2>"$tmp/err"
  status=$?
  [ "$status" -eq 1 ] || fail "nec2pat $arguments >/dev/full: exit status $status, expected 1"
  grep -q "No space left on device\|cannot write to standard output" "$tmp/err" ||
    fail "nec2pat $arguments >/dev/full: the reason was not told: $(cat "$tmp/err")"
done

# Closing standard output fails (a file on a network): told, status 1.
KALMUR_TEST_FAILING=close-output LD_PRELOAD="$build/kalmur_failing_io.so" "$build/nec2pat" listing.out \
  >"$tmp/out.pat" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "closing standard output fails: exit status $status, expected 1"
grep -q "cannot write to standard output: Input/output error" "$tmp/err" ||
  fail "closing standard output fails: not told: $(cat "$tmp/err")"

# A full file system: the old file stays, the reason is told.
mkdir -p "$tmp/small"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=24k tmpfs "$tmp/small" 2>/dev/null; then
  cp "$tmp/reference.pat" "$tmp/small/n.pat" 2>/dev/null
  head -c 12000 "$tmp/reference.pat" >"$tmp/small/n.pat"
  old=$(md5sum <"$tmp/small/n.pat")
  "$build/nec2pat" -o "$tmp/small/n.pat" listing.out 2>"$tmp/err"
  status=$?
  [ "$status" -eq 1 ] || fail "full disk: exit status $status, expected 1"
  grep -q "No space left on device" "$tmp/err" || fail "full disk: the reason was not told: $(cat "$tmp/err")"
  [ "$(md5sum <"$tmp/small/n.pat")" = "$old" ] || fail "full disk: the old pattern was touched"
  [ "$(ls -A "$tmp/small")" = n.pat ] || fail "full disk: left $(ls -A "$tmp/small")"
  umount "$tmp/small"
else
  echo "SKIPPED: full disk (mounting a small tmpfs needs root)"
fi

# --sync waits for the disk, and only then.
if command -v strace >/dev/null; then
  for case in "--sync|2" "|0"; do
    IFS='|' read -r option syncs <<<"$case"
    rm -rf "$tmp/d" && mkdir "$tmp/d"
    # shellcheck disable=SC2086
    strace -f -e trace=fsync,fdatasync -o "$tmp/trace" "$build/nec2pat" $option -o "$tmp/d/n.pat" listing.out
    [ "$(grep -c 'sync(' "$tmp/trace")" -eq "$syncs" ] || fail "'$option': $syncs syncs expected: $(cat "$tmp/trace")"
  done
else
  echo "SKIPPED: --sync (strace is not installed)"
fi

end_with_tally "nec2pat output targets"
