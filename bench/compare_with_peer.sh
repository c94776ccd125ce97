#!/usr/bin/env bash
# Whole headless runs of kalmur, file name to PNG, timed side by side with a
# peer plotter drawing the same file, and the ratio of the two medians:
# a typical pattern (19 rows of 37 samples) and the largest plottable one
# (14985 samples). Also the absolute times of kalmur1, of a file without a
# header and of a missing file, and the peak resident memory of each.
#
# usage: compare_with_peer.sh BUILD_DIR [ROUNDS]
#   KALMUR_PEER  the peer plotter, called as PEER PATTERN OUT.png
#                (default: ../shared/peers/gnuplot_plot.sh beside the source)
#   TMPDIR       where the patterns are written and the pictures saved. The
#                programs save with a flush to the disk, which on a busy
#                disk takes longer than the whole run: TMPDIR=/dev/shm
#                times the runs without it.
set -euo pipefail
build=$(cd "${1:?usage: compare_with_peer.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-15}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
peer=${KALMUR_PEER:-$source_dir/../shared/peers/gnuplot_plot.sh}
timer=$build/kalmur_run_timer

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
typical=$source_dir/examples/dipole_over_ground.pat
# The largest plottable pattern, written here: a horizontal half-wave
# dipole, vertical angles -202 to 202 degrees in 1 degree steps, 405 rows of
# 37 azimuths, 14985 samples.
largest=$tmp/largest.pat
LC_ALL=C awk 'BEGIN {
  pi = atan2(0, -1)
  printf "HORIZONTAL HALF-WAVE DIPOLE, 405 X 37 SAMPLES\r\n\r\nANGLE     AZIM.            LEVEL1   LEVEL2      LEVEL3\r\n"
  for (v = -202; v <= 202; ++v) {
    for (a = 0; a <= 360; a += 10) {
      c = sin(v * pi / 180) * cos(a * pi / 180)   # cosine of the angle from the dipole axis
      s = sqrt(1 - c * c)
      db = s < 1e-9 ? -99.99 : 20 * log(cos(pi / 2 * c) / s) / log(10)
      if (db < -99.99) db = -99.99
      printf "%-10.2f    %5d        %11.2f   %8.2f      %8.2f\r\n", v, a, db, -99.99, db
    }
  }
}' >"$largest"
printf 'A PATTERN FILE WITHOUT A TABLE\r\nFREQUENCY 14.1 MHZ\r\n' >"$tmp/no_header.pat"
for name in typical largest no_header missing; do
  case $name in
    typical) path=$typical ;;
    largest) path=$largest ;;
    no_header) path=$tmp/no_header.pat ;;
    missing) path=$tmp/missing.pat ;;
  esac
  printf '%s\n' "$path" >"$tmp/$name.reply"
done

export KALMUR_DISPLAY=none KALMUR_SCREEN=$tmp/kalmur.png
commands=(
  "kalmur typical"   "$tmp/typical.reply"   "$build/kalmur" ::
  "kalmur largest"   "$tmp/largest.reply"   "$build/kalmur" ::
  "kalmur1 typical"  "$tmp/typical.reply"   "$build/kalmur1" ::
  "kalmur1 largest"  "$tmp/largest.reply"   "$build/kalmur1" ::
  "kalmur no header" "$tmp/no_header.reply" "$build/kalmur" ::
  "kalmur missing"   "$tmp/missing.reply"   "$build/kalmur"
)
have_peer=false
if [ -x "$peer" ] && command -v gnuplot >/dev/null; then
  have_peer=true
  commands+=(:: "peer typical" - "$peer" "$typical" "$tmp/peer.png"
             :: "peer largest" - "$peer" "$largest" "$tmp/peer.png")
else
  echo "compare_with_peer: no peer plotter at $peer (or no gnuplot): absolute times only"
fi

echo "Whole runs, median of $rounds alternating rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$timer" "$rounds" "${commands[@]}" | tee "$tmp/times"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if $have_peer; then
  awk '{ median[$1 " " $2] = $3 }
       END {
         split("typical largest", sizes, " ")
         for (i = 1; i <= 2; ++i) {
           s = sizes[i]
           printf "ratio %-8s peer / kalmur = %6.1f   peer / kalmur1 = %6.1f\n", s,
                  median["peer " s] / median["kalmur " s], median["peer " s] / median["kalmur1 " s]
         }
       }' "$tmp/times"
fi
