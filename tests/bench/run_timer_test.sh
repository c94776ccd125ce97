#!/usr/bin/env bash
# The run timer gives each command the environment asked for on its command
# line, on top of its own, and takes a NAME=VALUE word after the program as
# one of the program's arguments. Called with the build folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"

# Each command exits 0 only if it saw what it should; the timer prints its
# status in the last column.
X=outer "$build/kalmur_run_timer" 1 \
  inner - X=inner sh -c '[ "$(tr "\0" "\n" </proc/$$/environ | grep "^X=")" = X=inner ]' :: \
  outer - sh -c '[ "$X" = outer ]' :: \
  two - X=1 Y_2=b sh -c '[ "$X$Y_2" = 1b ] && [ -n "$HOME" ]' :: \
  argument - sh -c '[ "$0" = X=arg ] && [ "$X" = outer ]' X=arg >"$tmp/out" 2>&1
status=$?
[ $status -eq 0 ] || fail "the timer ended with status $status"
for label in inner outer two argument; do
  awk -v label=$label '$1 == label { found = 1; status = $NF } END { exit !found || status != 0 }' "$tmp/out" ||
    fail "$label: not run, or the command did not see its environment"
done
[ $failures -eq 0 ] || cat "$tmp/out"

# A command that is all settings has no program.
"$build/kalmur_run_timer" 1 nothing - X=1 >"$tmp/out" 2>&1
[ $? -eq 2 ] && grep -q 'no program' "$tmp/out" || fail "a command without a program is not refused: $(cat "$tmp/out")"

end_with_tally run_timer
