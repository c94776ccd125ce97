#!/usr/bin/env bash
# Runs every fuzzer built in BUILD_DIR (one a fuzz/*_fuzz.cpp) for SECONDS
# each: first once on every input kept in fuzz/regressions/ and every seed
# whole, then from a corpus that starts with the seed corpus and grows in
# BUILD_DIR/fuzz-corpus/.
# Prints the executions run and what was found; a crash, a sanitizer
# report, a leak, a hang (10 s for one input) or a fault found by a
# harness's own checks fails the run, and the input that did it is kept as
# BUILD_DIR/fuzz-artifacts/<fuzzer>-crash-... (or leak-, timeout-, oom-).
set -uo pipefail
shopt -s nullglob
build=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# The longest input a fuzzer makes. Twice the longest item is enough for
# the reader, and for a whole run too: it holds a full point table of
# blank samples (30000 bytes) or a thousand sample lines; longer inputs
# only make the reading and the sort (n squared) slower. The seeds longer
# than that, the larger examples, are cut to it for mutating; they are run
# whole once before. A listing runs to a few hundred kilobytes.
max_len_of() {  # FUZZER
  case $1 in
    listing_parser_fuzz) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}

# Options of one fuzzer, one a line. The fuzzers of pattern files get the
# item scanner's separators as a dictionary.
options_of() {  # FUZZER
  case $1 in
    item_reader_fuzz | whole_run_*_fuzz) echo "-dict=$source_dir/fuzz/pattern_file.dict" ;;
  esac
}
per_input_timeout=10

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The fuzzers of the sources in fuzz/: a program that a fuzzer since
# renamed or removed left in the build folder is not run.
fuzzers=()
for source in "$source_dir"/fuzz/*_fuzz.cpp; do
  program="$build/$(basename "$source" .cpp)"
  [ -x "$program" ] && fuzzers+=("$program")
done
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "run-fuzzers: no *_fuzz program in $build (configure with -DKALMUR_FUZZ=ON)"
  exit 1
fi

# The coverage's list of pixel loops names functions by the start of their
# mangled names, which change with the code: an entry that no function of
# a whole-run fuzzer starts with leaves nothing out any more.
for program in "${fuzzers[@]}"; do
  case $(basename "$program") in whole_run_*_fuzz) ;; *) continue ;; esac
  symbols=$(nm "$program" | awk '{ print $NF }')
  while read -r entry; do
    case $entry in fun:*) ;; *) continue ;; esac
    start=${entry#fun:}
    grep -q "^${start%\*}" <<<"$symbols" ||
      echo "run-fuzzers: warning: no function of $(basename "$program") starts with $start (fuzz/pixel_loops.ignorelist)"
  done <"$source_dir/fuzz/pixel_loops.ignorelist"
done

seeds="$build/fuzz-seeds"
whole_only="$build/fuzz-whole-only"
rm -rf "$seeds" "$whole_only"
"$source_dir/fuzz/make_seed_corpus.sh" "$seeds" "$whole_only" || exit 1
mkdir -p "$build/fuzz-artifacts"

# The kept inputs and every seed, whole, one execution each; they must all
# pass.
run_once() {  # PROGRAM
  local name options inputs=("$source_dir"/fuzz/regressions/* "$whole_only"/* "$seeds"/*)
  name=$(basename "$1")
  mapfile -t options < <(options_of "$name")
  "$1" -timeout=$per_input_timeout "${options[@]}" "${inputs[@]}" >"$build/fuzz-artifacts/$name.once.log" 2>&1 || {
    echo "$name: a kept input or a seed fails:"
    tail -40 "$build/fuzz-artifacts/$name.once.log"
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
  run_once "$program" || { failures=$((failures + 1)); continue; }
  corpus="$build/fuzz-corpus/$name"
  log="$build/fuzz-artifacts/$name.log"
  mkdir -p "$corpus"
  echo "run-fuzzers: $name for $seconds s"
  mapfile -t options < <(options_of "$name")
  # -reload=0: no other process writes into the corpus, and reading it
  # again every second only read back the fuzzer's own new inputs (2 % of
  # a whole-run fuzzer's first 10 s).
  "$program" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=$per_input_timeout -max_len="$(max_len_of "$name")" \
    -reload=0 "${options[@]}" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" >"$log" 2>&1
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
