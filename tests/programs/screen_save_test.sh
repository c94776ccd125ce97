#!/usr/bin/env bash
# Where the screen may and may not be saved, runs sharing one path, a full
# disk, and the endings by signal: every run must end in the status it
# tells, replace only what it may and leave no file of its own behind.
# Called with the build folder.
set -u
# In the sanitizer build the failing-I/O library is preloaded ahead of the
# sanitizer's runtime; its calls still go on to the runtime's, so the
# runtime's check of the library order is left out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
set -m  # background runs get SIGINT and SIGQUIT as a terminal would send them
source "$(dirname "$0")/../support/script_checks.sh"
# The run's input is a copy, so that a save over it could harm nothing.
pattern="$tmp/dipole_free_space.pat"
cp "$source_dir/examples/dipole_free_space.pat" "$pattern"
cleanup() {
  mountpoint -q "$tmp/small" 2>/dev/null && umount "$tmp/small"
  rm -rf "$tmp"
}
trap cleanup EXIT
# save_to PROGRAM TARGET [FILE_SIZE_LIMIT_BLOCKS] [FAILING_CALL]: a whole
# headless run of the example saving its screen to TARGET, from inside
# $tmp/d, with the call (fsync, close) failing for the temporary file and
# the save synced to the disk when one is named; leaves $status and
# $tmp/err.
save_to() {
  if [ -n "${4:-}" ]; then
    (cd "$tmp/d" && printf '%s\n' "$pattern" | KALMUR_TEST_FAILING="$4" LD_PRELOAD="$build/kalmur_failing_io.so" \
      KALMUR_DISPLAY=none KALMUR_SCREEN="$2" timeout 60 "$build/$1" --sync >/dev/null 2>"$tmp/err")
  elif [ -n "${3:-}" ]; then
    # Under a limit the pattern is named on the command line: a prompt
    # saved before its reply arrived would be a small PNG within the limit.
    (cd "$tmp/d" && ulimit -f "$3" &&
      KALMUR_DISPLAY=none KALMUR_SCREEN="$2" timeout 60 "$build/$1" -b "$pattern" </dev/null >/dev/null 2>"$tmp/err")
  else
    (cd "$tmp/d" && printf '%s\n' "$pattern" |
      KALMUR_DISPLAY=none KALMUR_SCREEN="$2" timeout 60 "$build/$1" >/dev/null 2>"$tmp/err")
  fi
  status=$?
}

is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# What the folder holds, names, kinds, modes, owners, link targets and
# contents, to see that a run changed only what it should.
snapshot() {
  (cd "$tmp/d" && find . -mindepth 1 -printf '%p %y %m %u %l\n' | sort &&
    find . -type f -exec md5sum {} + | sort)
}

mkdir -p "$tmp/d"
save_to kalmur "$tmp/reference.png"
is_png "$tmp/reference.png" || fail "the reference run saved no PNG: $(cat "$tmp/err")"

long_name=$(printf 'k%.0s' $(seq 246)).png  # 250 bytes: the temporary name must be cut to fit
# Each case: a name, how the folder is set up, the target, then what must
# hold afterwards: "saved FILE" (the run's PNG is in FILE, status 0) or
# "refused" (status 3, the reason on standard error, nothing changed), a
# file size limit in blocks and a call that fails, if any.
setups=(
  "the run's input|:|$pattern|refused"
  "a 0600 file|cp \"$tmp/reference.png\" k.png; chmod 600 k.png|k.png|saved k.png"
  "250-byte name|:|$long_name|saved $long_name"
  "file size limit|cp \"$tmp/reference.png\" k.png|k.png|refused|1"
  "fsync fails|cp \"$tmp/reference.png\" k.png|k.png|refused||fsync"
  "close fails|cp \"$tmp/reference.png\" k.png|k.png|refused||close"
  "new file|:|k.png|saved k.png"
  "existing file|cp \"$tmp/reference.png\" k.png; printf x >>k.png|k.png|saved k.png"
  "read-only file of another owner|cp \"$tmp/reference.png\" k.png; chmod 444 k.png; chown 65534 k.png 2>/dev/null|k.png|saved k.png"
  "symlink|cp \"$tmp/reference.png\" real.png; ln -s real.png k.png|k.png|saved real.png"
  "dangling symlink|ln -s real.png k.png|k.png|saved real.png"
  "planted temporary link|echo secret >victim; ln -s victim k.png.tmp|k.png|saved k.png"
  "planted temporary file|echo mine >k.png.tmp|k.png|saved k.png"
  "folder|mkdir k.png|k.png|refused"
  "FIFO|mkfifo k.png|k.png|refused"
  "device|mknod k.png c 1 3|k.png|refused"
  "missing folder|:|missing/k.png|refused"
  "the pattern file itself|cp \"$pattern\" k.pat|k.pat|refused"
  "a text file|echo notes >k.png|k.png|refused"
)
for program in kalmur kalmur1; do
  for entry in "${setups[@]}"; do
    IFS='|' read -r name setup target expected limit failing <<<"$entry"
    if [[ $name == device || $name == read-only* ]] && [ "$(id -u)" -ne 0 ]; then
      echo "SKIPPED: $program $name (needs root: mknod, chown, writing a read-only file)"
      continue
    fi
    rm -rf "$tmp/d" && mkdir "$tmp/d"
    (cd "$tmp/d" && eval "$setup")
    if [ "$expected" = refused ]; then
      before=$(snapshot)
      save_to "$program" "$target" "$limit" "$failing"
      [ "$status" -eq 3 ] || fail "$program $name: exit status $status, expected 3"
      grep -q "cannot save the screen to $target: " "$tmp/err" || fail "$program $name: no reason told: $(cat "$tmp/err")"
      [ "$(snapshot)" = "$before" ] || fail "$program $name: the folder changed: $(diff <(echo "$before") <(snapshot))"
      continue
    fi
    file=${expected#saved }
    mode_before=$(stat -c '%a %u' "$tmp/d/$file" 2>/dev/null || echo "644 $(id -u)")
    others_before=$(snapshot | grep -v -e " ./$file\$" -e "^./$file ")
    save_to "$program" "$target"
    [ "$status" -eq 0 ] || fail "$program $name: exit status $status: $(cat "$tmp/err")"
    is_png "$tmp/d/$file" || fail "$program $name: no PNG in $file"
    cmp -s "$tmp/d/$file" "$tmp/reference.png" || [ "$program" = kalmur1 ] || fail "$program $name: $file is not the picture"
    [ "$(stat -c '%a %u' "$tmp/d/$file")" = "$mode_before" ] || fail "$program $name: mode or owner of $file changed"
    [ "$(snapshot | grep -v -e " ./$file\$" -e "^./$file ")" = "$others_before" ] ||
      fail "$program $name: something beside $file changed"
  done
done

cmp -s "$pattern" "$source_dir/examples/dipole_free_space.pat" || fail "the run's input was written over"

# A file size limit is told as such, not an ending by SIGXFSZ.
rm -rf "$tmp/d" && mkdir "$tmp/d"
save_to kalmur k.png 1
grep -q "cannot save the screen to k.png: File too large" "$tmp/err" || fail "file size limit: not told: $(cat "$tmp/err")"

# Standard output: -o - and -o /dev/stdout into a pipe take the PNG, the
# report text going to standard error; a write error there is told.
for target in - /dev/stdout; do
  (cd "$tmp/d" && timeout 60 "$build/kalmur" -b -o "$target" "$pattern" 2>"$tmp/err" | cat >"$tmp/piped.png")
  cmp -s "$tmp/piped.png" "$tmp/reference.png" || fail "-o $target into a pipe: not the picture: $(cat "$tmp/err")"
  grep -q '^STOP in ' "$tmp/err" || fail "-o $target: the report is not on standard error: $(cat "$tmp/err")"
done
(cd "$tmp/d" && timeout 60 "$build/kalmur" -b -o - "$pattern" >/dev/full 2>"$tmp/err")
status=$?
[ "$status" -eq 3 ] || fail "-o - >/dev/full: exit status $status, expected 3"
grep -q "cannot save the screen to -: No space left on device" "$tmp/err" || fail "-o - >/dev/full: $(cat "$tmp/err")"

# --sync waits for the disk (the file and its folder), and only then.
if command -v strace >/dev/null; then
  for case in "--sync|2" "|0"; do
    IFS='|' read -r option syncs <<<"$case"
    rm -rf "$tmp/d" && mkdir "$tmp/d"
    # shellcheck disable=SC2086
    strace -f -e trace=fsync,fdatasync -o "$tmp/trace" "$build/kalmur" -b $option -o "$tmp/d/k.png" "$pattern" >/dev/null
    [ "$(grep -c 'sync(' "$tmp/trace")" -eq "$syncs" ] || fail "'$option': $syncs syncs expected: $(cat "$tmp/trace")"
  done
else
  echo "SKIPPED: --sync (strace is not installed)"
fi

# Many runs on one path at once: each must save whole and say so.
rm -rf "$tmp/d" && mkdir "$tmp/d"
pids=()
for _ in $(seq 40); do
  (cd "$tmp/d" && printf '%s\n' "$pattern" | KALMUR_DISPLAY=none timeout 120 "$build/kalmur" >/dev/null 2>&1) &
  pids+=($!)
done
bad=0
for pid in "${pids[@]}"; do wait "$pid" || bad=$((bad + 1)); done
[ "$bad" -eq 0 ] || fail "parallel runs: $bad of ${#pids[@]} ended with a non-zero status"
cmp -s "$tmp/d/kalmur.png" "$tmp/reference.png" || fail "parallel runs: kalmur.png is not the picture"
[ "$(ls -A "$tmp/d")" = kalmur.png ] || fail "parallel runs left: $(ls -A "$tmp/d" | tr '\n' ' ')"

# A full disk: the old screen stays, the run says why and ends with 2.
mkdir -p "$tmp/small"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=40k tmpfs "$tmp/small" 2>/dev/null; then
  cp "$tmp/reference.png" "$tmp/small/k.png"
  printf 'old' >>"$tmp/small/k.png"
  old=$(md5sum <"$tmp/small/k.png")
  save_to kalmur "$tmp/small/k.png"
  [ "$status" -eq 3 ] || fail "full disk: exit status $status, expected 3"
  grep -q "No space left on device" "$tmp/err" || fail "full disk: the reason was not told: $(cat "$tmp/err")"
  [ "$(md5sum <"$tmp/small/k.png")" = "$old" ] || fail "full disk: the old screen was touched"
  [ "$(ls -A "$tmp/small")" = k.png ] || fail "full disk: left $(ls -A "$tmp/small")"
  umount "$tmp/small"
else
  echo "SKIPPED: full disk (mounting a small tmpfs needs root)"
fi

# running PID: the process has not ended (a zombie has).
running() { [ -e "/proc/$1" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# reported PID SECONDS: true when the run has printed its break report or
# ended within the time.
reported() {
  local deadline=$((SECONDS + $2))
  while running "$1" && ! grep -q '^\*Break\*' "$tmp/out"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# start PROGRAM PATTERN: a run reading PATTERN, its input kept open and
# empty afterwards; $pid is the run. The run is waiting at the prompt or
# reading when this returns.
start() {
  rm -rf "$tmp/d" && mkdir "$tmp/d" && rm -f "$tmp/keys" && mkfifo "$tmp/keys"
  (cd "$tmp/d" && KALMUR_DISPLAY=none KALMUR_SCREEN=k.png exec "$build/$1" <"$tmp/keys" >"$tmp/out" 2>"$tmp/err") &
  pid=$!
  exec 3>"$tmp/keys"
  [ -z "$2" ] || printf '%s\n' "$2" >&3
  for _ in $(seq 3000); do
    started "$2" && return
    sleep 0.02
  done
  fail "$1: neither waiting at the prompt nor reading ${2:-a pattern} after a minute"
}

# started [PATTERN]: the run shows its prompt, or has PATTERN open.
started() {
  if [ -z "$1" ]; then grep -q 'FILE TO PLOT' "$tmp/out"
  else ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$1"; fi
}

# finish NAME EXPECTED-STATUS [LEFT]: the run's end, its report and what
# it left: the screen in k.png (once the file was open), or nothing.
finish() {
  exec 3>&-
  wait "$pid"
  status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
  grep -q '^\*Break\*' "$tmp/out" || fail "$1: no break report in: $(cat "$tmp/out")"
  [ "${3-k.png}" != k.png ] || is_png "$tmp/d/k.png" || fail "$1: no screen saved"
  [ "$(ls -A "$tmp/d")" = "${3-k.png}" ] || fail "$1: left $(ls -A "$tmp/d" | tr '\n' ' ')"
}

for program in kalmur kalmur1; do
  for signal in TERM HUP QUIT; do
    start "$program" ""
    kill -"$signal" "$pid"
    reported "$pid" 20 || fail "$program SIG$signal at the prompt: no report after 20 s"
    finish "$program SIG$signal at the prompt" $((128 + $(kill -l "$signal"))) ""
  done
done

# One item of gigabytes (no line break at all): a break must act at once,
# not when the item ends. The file is sparse and takes no room.
printf 'ANGLE\r\n' >"$tmp/huge.pat"
truncate -s 20G "$tmp/huge.pat"
for case in "kalmur INT 130" "kalmur TERM 143" "kalmur1 TERM 143"; do
  read -r program signal expected <<<"$case"
  start "$program" "$tmp/huge.pat"
  sleep 0.2
  kill -"$signal" "$pid"
  # Reading the whole item takes a minute or more; the report comes in a
  # fraction of a second, given room here for a loaded machine.
  if ! reported "$pid" 10; then
    fail "$program SIG$signal during a huge item: no report 10 s later"
    kill -KILL "$pid"
  fi
  finish "$program SIG$signal during a huge item" "$expected"
done

end_with_tally "screen saves and signal endings"
