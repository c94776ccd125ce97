#!/usr/bin/env bash
# Every program under an address-space limit swept from too small to start
# to enough: each run ends in a status it tells (out of memory: status 1
# and its message), never in an abort (status 134) or another signal.
# Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
pattern="$source_dir/examples/dipole_free_space.pat"
listing="$tmp/dipole.out"
if command -v nec2c >/dev/null; then
  nec2c -i "$source_dir/tests/convert/decks/dipole_free_space.nec" -o "$listing" >/dev/null
else
  echo "SKIPPED: nec2pat (nec2c is not installed)"
fi

limit_kib_most=16000
if ! (ulimit -v "$limit_kib_most" && "$build/kalmur" --version >/dev/null 2>&1); then
  echo "SKIPPED: the programs cannot start within $((limit_kib_most / 1000)) MB (a sanitizer build)"
  exit 0
fi

runs=(
  "kalmur|Out of memory|$build/kalmur -b -o $tmp/k.png $pattern"
  "kalmur1|Out of memory|$build/kalmur1 -b -o $tmp/k.png $pattern"
)
[ -f "$listing" ] && runs+=("nec2pat|out of memory|$build/nec2pat -o $tmp/n.pat $listing")
# Below about the size of the program file the kernel cannot map it, and
# the exec ends with SIGSEGV before anything of the program has run: the
# sweep starts where the program at least reaches its loader.
first_limit() {  # PROGRAM
  local limit
  for ((limit = 2000; limit < limit_kib_most; limit += 100)); do
    (ulimit -v "$limit" && exec "$1" --version) >/dev/null 2>&1
    [ $? -ne 139 ] && break
  done
  echo "$limit"
}

for entry in "${runs[@]}"; do
  IFS='|' read -r name message command <<<"$entry"
  told=0 succeeded=0
  for ((limit = $(first_limit "${command%% *}"); limit <= limit_kib_most; limit += 100)); do
    # shellcheck disable=SC2086
    (ulimit -v "$limit" && exec $command) >/dev/null 2>"$tmp/err"
    status=$?
    case $status in
      0) succeeded=$((succeeded + 1)) ;;
      127) ;;  # the loader could not map the libraries: the program never started
      1)
        if grep -q "$message" "$tmp/err"; then told=$((told + 1))
        else fail "$name under $limit KiB: status 1 without '$message': $(head -c 300 "$tmp/err")"; fi ;;
      *) fail "$name under $limit KiB: status $status: $(head -c 300 "$tmp/err")" ;;
    esac
  done
  [ "$succeeded" -gt 0 ] || fail "$name never ran to its end within $limit_kib_most KiB"
  [ "$told" -gt 0 ] || echo "NOTE: $name never ran out of memory after starting in the sweep"
done

end_with_tally "memory limits"
