#!/usr/bin/env bash
# Runs the whole test suite of BUILD_DIR N times in a row while two busy
# loops load the machine, as a shared or slow machine would, so that a
# test that passes only when it is given time shows itself. Tells how many
# runs failed and which tests failed in how many of them; the output of
# each failed run is kept in BUILD_DIR/soak-tests/. Ends with status 0 only
# when every run passed.
# Usage: soak-tests.sh BUILD_DIR N   (JOBS: ctest's parallel jobs, nproc)
set -uo pipefail

usage="usage: $(basename "$0") BUILD_DIR N"
build=$(cd "${1:?$usage}" && pwd) || exit 2
rounds=${2:?$usage}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "$usage: N is a whole number above 0, not '$rounds'" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "$build holds no tests (configure it with KALMUR_TESTS=ON)" >&2; exit 2; }
jobs=${JOBS:-$(nproc)}

logs=$build/soak-tests
rm -rf "$logs"
mkdir -p "$logs"

load=()
stop_load() {
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${load[@]}"; do wait "$pid" 2>/dev/null; done
  load=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in 1 2; do
  yes >/dev/null &
  load+=($!)
done

failed_runs=0
declare -A failed_in  # test name -> the runs it failed in
for round in $(seq "$rounds"); do
  log=$logs/run$round.log
  start=$SECONDS
  if (cd "$build" && ctest --no-tests=error --output-on-failure -j "$jobs") >"$log" 2>&1; then
    echo "run $round of $rounds: passed ($((SECONDS - start)) s)"
    rm -f "$log"
    continue
  fi
  failed_runs=$((failed_runs + 1))
  # ctest's closing list: "<tab>223 - window_display_test (Failed)".
  names=$(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9][0-9]* - \(.*\) ([^)]*)$/\1/p' "$log")
  [ -n "$names" ] || names="(no test named: see $log)"
  echo "run $round of $rounds: FAILED ($((SECONDS - start)) s): $(tr '\n' ' ' <<<"$names")"
  while read -r name; do
    failed_in[$name]+=" $round"
  done <<<"$names"
done
stop_load

echo
echo "$failed_runs of $rounds runs failed under a load of two busy loops"
for name in "${!failed_in[@]}"; do
  read -ra runs <<<"${failed_in[$name]}"
  echo "  $name: failed in ${#runs[@]} run(s):${failed_in[$name]}"
done | sort
[ "$failed_runs" -eq 0 ] || echo "the output of each failed run is in $logs/"
[ "$failed_runs" -eq 0 ]
