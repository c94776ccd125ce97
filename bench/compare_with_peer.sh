#!/usr/bin/env bash
# Whole headless runs of kalmur, file name to PNG, timed side by side with a
# peer plotter drawing the same file, and the ratio of the two medians:
# a typical pattern (19 rows of 37 samples) and the largest plottable one
# (14985 samples). Also the absolute times of kalmur1, of a file without a
# header and of a missing file, and the peak resident memory of each.
#
# Every run is timed twice over in the same rounds: with the patterns read
# from and the pictures saved to a folder on the disk, and to one in memory
# (/dev/shm). The programs flush a saved picture to the disk before it
# replaces the old one, which on a busy disk takes longer than the run
# itself; the difference of the two shows that flush. In each place the
# programs and the peer read the same files and save there, and the peer's
# own temporary files go there too.
#
# usage: compare_with_peer.sh BUILD_DIR [ROUNDS]
#   KALMUR_PEER  the peer plotter, called as PEER PATTERN OUT.png
#                (default: ../shared/peers/gnuplot_plot.sh beside the source)
#   KALMUR_BENCH_DISK  the folder on the disk (default: BUILD_DIR)
set -euo pipefail
build=$(cd "${1:?usage: compare_with_peer.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-15}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
peer=${KALMUR_PEER:-$source_dir/../shared/peers/gnuplot_plot.sh}
timer=$build/kalmur_run_timer

places=(disk)
disk=$(mktemp -d -p "${KALMUR_BENCH_DISK:-$build}" bench.XXXXXX)
memory=
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  memory=$(mktemp -d -p /dev/shm kalmur-bench.XXXXXX)
  places+=(memory)
else
  echo "compare_with_peer: /dev/shm is no tmpfs here: the pictures are saved to the disk only"
fi
trap 'rm -rf "$disk" ${memory:+"$memory"}' EXIT

# The patterns are written on the disk and copied to memory.
cp "$source_dir/examples/dipole_over_ground.pat" "$disk/typical.pat"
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
}' >"$disk/largest.pat"
printf 'A PATTERN FILE WITHOUT A TABLE\r\nFREQUENCY 14.1 MHZ\r\n' >"$disk/no_header.pat"
[ -z "$memory" ] || cp "$disk"/*.pat "$memory"/

have_peer=false
if [ -x "$peer" ] && command -v gnuplot >/dev/null; then
  have_peer=true
else
  echo "compare_with_peer: no peer plotter at $peer (or no gnuplot): absolute times only"
fi

# in_place LABEL PROGRAM [ARGS...]: a command run in $folder, its label
# ending in the place's name, with its temporary files there too.
in_place() {
  local label=$1
  shift
  commands+=("$label $place" - "TMPDIR=$folder" "$@" ::)
}

export KALMUR_DISPLAY=none
commands=()
for place in "${places[@]}"; do
  folder=${!place}
  in_place "kalmur typical" "$build/kalmur" -b -o "$folder/kalmur.png" "$folder/typical.pat"
  in_place "kalmur largest" "$build/kalmur" -b -o "$folder/kalmur.png" "$folder/largest.pat"
  in_place "kalmur1 typical" "$build/kalmur1" -b -o "$folder/kalmur1.png" "$folder/typical.pat"
  in_place "kalmur1 largest" "$build/kalmur1" -b -o "$folder/kalmur1.png" "$folder/largest.pat"
  in_place "kalmur no_header" "$build/kalmur" -b -o "$folder/kalmur.png" "$folder/no_header.pat"
  in_place "kalmur missing" "$build/kalmur" -b -o "$folder/kalmur.png" "$folder/missing.pat"
  if $have_peer; then
    in_place "peer typical" "$peer" "$folder/typical.pat" "$folder/peer.png"
    in_place "peer largest" "$peer" "$folder/largest.pat" "$folder/peer.png"
  fi
done
unset 'commands[${#commands[@]}-1]'  # the last "::"

echo "Whole runs, median of $rounds alternating rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "disk: $disk ($(stat -f -c %T "$disk"))${memory:+; memory: $memory (tmpfs)}"
"$timer" "$rounds" "${commands[@]}" | tee "$disk/times"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v have_peer="$have_peer" '
  NR > 1 {
    key = $1 " " $2
    if (!(key in seen)) { seen[key] = 1; keys[++count] = key }
    median[key " " $3] = $4
  }
  END {
    split("typical largest", sizes, " ")
    split("disk memory", places, " ")
    for (p = 1; p <= 2 && have_peer == "true"; ++p)
      for (s = 1; s <= 2; ++s) {
        peer = median["peer " sizes[s] " " places[p]]
        if (peer == "") continue
        printf "ratio %-8s %-7s peer / kalmur = %6.1f   peer / kalmur1 = %6.1f\n", sizes[s], places[p],
               peer / median["kalmur " sizes[s] " " places[p]], peer / median["kalmur1 " sizes[s] " " places[p]]
      }
    for (k = 1; k <= count; ++k)
      if ((keys[k] " memory") in median)
        printf "saving to the disk instead of memory: %-17s %+7.2f ms\n", keys[k],
               median[keys[k] " disk"] - median[keys[k] " memory"]
  }' "$disk/times"
