#!/usr/bin/env bash
# Runs every fuzzer built in BUILD_DIR (the *_fuzz programs) for SECONDS
# each: first on the inputs kept in fuzz/regressions/, then from a corpus
# that starts with the seed corpus and grows in BUILD_DIR/fuzz-corpus/.
# Prints the executions run and what was found; a crash, a sanitizer
# report, a leak, a hang (10 s for one input) or a fault found by a
# harness's own checks fails the run, and the input that did it is kept as
# BUILD_DIR/fuzz-artifacts/<fuzzer>-crash-... (or leak-, timeout-, oom-).
set -uo pipefail
build=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# The longest input a fuzzer is given. A whole run takes up to 1 MB, room
# for the largest example whole; beyond that only the sort (n squared) and
# the reading get slower. Twice the longest item is enough for the reader.
max_len_of() {  # FUZZER
  case $1 in
    item_reader_fuzz) echo 65536 ;;
    *) echo 1048576 ;;
  esac
}
per_input_timeout=10

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzzers=()
for program in "$build"/*_fuzz; do
  [ -x "$program" ] && fuzzers+=("$program")
done
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "run-fuzzers: no *_fuzz program in $build (configure with -DKALMUR_FUZZ=ON)"
  exit 1
fi

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$source_dir/fuzz/make_seed_corpus.sh" "$seeds" || exit 1
mkdir -p "$build/fuzz-artifacts"

# The kept inputs, one execution each; they must all pass.
run_regressions() {  # PROGRAM
  local inputs=("$source_dir"/fuzz/regressions/*)
  [ -e "${inputs[0]}" ] || return 0
  "$1" -timeout=$per_input_timeout "${inputs[@]}" >"$build/fuzz-artifacts/$(basename "$1").regressions.log" 2>&1 || {
    echo "$(basename "$1"): a kept regression input fails again:"
    tail -40 "$build/fuzz-artifacts/$(basename "$1").regressions.log"
    return 1
  }
}

stat_of() {  # LOG NAME
  sed -n "s/^stat::$2: *//p" "$1" | tail -1
}

failures=0
summary=()
for program in "${fuzzers[@]}"; do
  name=$(basename "$program")
  run_regressions "$program" || { failures=$((failures + 1)); continue; }
  corpus="$build/fuzz-corpus/$name"
  log="$build/fuzz-artifacts/$name.log"
  mkdir -p "$corpus"
  echo "run-fuzzers: $name for $seconds s"
  "$program" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=$per_input_timeout -max_len="$(max_len_of "$name")" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" >"$log" 2>&1
  status=$?
  executions=$(stat_of "$log" number_of_executed_units)
  per_second=$(stat_of "$log" average_exec_per_sec)
  if [ $status -ne 0 ]; then
    failures=$((failures + 1))
    summary+=("$name: FAILED after ${executions:-?} executions (exit status $status)")
    echo "run-fuzzers: $name failed; the end of its log:"
    tail -60 "$log"
    ls "$build/fuzz-artifacts/$name-"* 2>/dev/null
  else
    summary+=("$name: ${executions:-?} executions (${per_second:-?}/s), $(ls "$corpus" | wc -l) new corpus inputs, nothing found")
  fi
done

printf '%s\n' "${summary[@]}"
exit $((failures > 0))
