#!/usr/bin/env bash
# A band at a glance, timed: a sweep of 100 pattern tables (nec2c's run of
# the sweep deck with an FR card of 100 steps, every table written by
# kalmur-convert --all) drawn by one process into 100 PNGs (--batch) and
# into one animated GIF of 100 frames (--animate), side by side with the
# shell loop of single runs that draws the same 100 PNGs, a process a
# file; the ratios of the medians; and, where the benchmarks are built,
# the same two runs of one process timed by sweep_bench.cpp.
#
# usage: sweep_against_shell_loop.sh BUILD_DIR [ROUNDS]   (default 9)
#   KALMUR_BENCH_DISK  the folder the sweep and the pictures go to
#                      (default: BUILD_DIR)
set -euo pipefail
build=$(cd "${1:?usage: sweep_against_shell_loop.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-9}
if ! [ "$rounds" -ge 1 ] 2>/dev/null; then
  echo "sweep_against_shell_loop: ROUNDS is a whole number from 1, not '$rounds'" >&2
  exit 2
fi
[ "$rounds" -ge 9 ] || echo "sweep_against_shell_loop: a median of $rounds rounds says little; the figures take 9 or more"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
timer=$build/kalmur_run_timer
[ -x "$timer" ] || { echo "sweep_against_shell_loop: no $timer (cmake --build $build --target kalmur_run_timer)" >&2; exit 1; }
folder=$(mktemp -d -p "${KALMUR_BENCH_DISK:-$build}" sweep_bench.XXXXXX)
trap 'rm -rf "$folder"' EXIT

sed 's/^FR 0 5 0 0 27.5 0.5$/FR 0 100 0 0 27.5 0.02/' "$source_dir/tests/convert/decks/yagi_sweep.nec" >"$folder/band.nec"
grep -q '^FR 0 100 ' "$folder/band.nec" || { echo "sweep_against_shell_loop: the sweep deck has no FR card of 5 steps" >&2; exit 1; }
(cd "$folder" && nec2c -i band.nec -o band.out >/dev/null)
"$build/kalmur-convert" --all -o "$folder/patterns" "$folder/band.out" >/dev/null
patterns=("$folder"/patterns/*.pat)
[ "${#patterns[@]}" -eq 100 ] || { echo "sweep_against_shell_loop: kalmur-convert --all wrote ${#patterns[@]} files, not 100" >&2; exit 1; }
mkdir "$folder/loop"

export KALMUR_DISPLAY=none
# The loop as a user types it: for f in *.pat; do kalmur --batch $f; done
loop='cd "$1/loop" && for f in ../patterns/*.pat; do "$0" --batch "$f" >/dev/null; done'
"$timer" "$rounds" \
  batch_100_pngs - "$build/kalmur" --batch -o "$folder/pictures" "${patterns[@]}" :: \
  animate_100_frames - "$build/kalmur" --animate "$folder/band.gif" "${patterns[@]}" :: \
  shell_loop_100_runs - bash -c "$loop" "$build/kalmur" "$folder" | tee "$folder/times"
[ "$(ls "$folder/loop" | wc -l)" -eq 100 ] || echo "sweep_against_shell_loop: the shell loop left no 100 PNGs" >&2
echo "the GIF of 100 frames: $(stat -c %s "$folder/band.gif") bytes"
awk '
  NR > 1 { median[$1] = $2; cpu[$1] = $5 }
  END {
    loop = median["shell_loop_100_runs"]; loop_cpu = cpu["shell_loop_100_runs"]
    for (k = 1; k <= 2; ++k) {
      name = k == 1 ? "batch_100_pngs" : "animate_100_frames"
      printf "%-19s %8.1f ms (processor %7.1f ms); shell loop / it = %5.1f, by processor time %5.1f\n",
             name, median[name], cpu[name], loop / median[name], loop_cpu / cpu[name]
    }
  }' "$folder/times"

# The same runs inside one process, without its start.
if [ -x "$build/kalmur_bench" ]; then
  TMPDIR=$folder "$build/kalmur_bench" --benchmark_filter='^sweep_to_(pngs|gif)$' \
    --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null | awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); printf "%-26s %8.1f ms (processor %7.1f ms)\n", $1, $3, $4 }'
fi
