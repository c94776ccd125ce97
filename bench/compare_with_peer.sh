#!/usr/bin/env bash
# Whole headless runs of kalmur, file name to PNG, timed side by side with a
# peer plotter drawing the same file, and the ratio of the two medians:
# a typical pattern (19 rows of 37 samples) and the largest plottable one
# (14985 samples). Also the absolute times of kalmur1, of a file without a
# header and of a missing file, and the processor time and peak resident
# memory of each; the processor time of a typical run against a C program
# that only writes the same PNG bytes (the floor of any program that
# starts and saves that picture); and, where the benchmarks are built, the
# time a file of a batch of 100 typical files in one process against a
# whole run.
#
# Every run is timed twice over in the same rounds: with the patterns read
# from and the pictures saved to a folder on the disk, and to one in memory
# (/dev/shm). The programs flush a saved picture to the disk before it
# replaces the old one, which on a busy disk takes longer than the run
# itself; the difference of the two shows that flush. In each place the
# programs and the peer read the same files and save there, and the peer's
# own temporary files go there too.
#
# usage: compare_with_peer.sh BUILD_DIR [ROUNDS]   (at least 9 rounds)
#   KALMUR_PEER  the peer plotter, called as PEER PATTERN OUT.png
#                (default: ../shared/peers/gnuplot_plot.sh beside the source)
#   KALMUR_BENCH_DISK  the folder on the disk (default: BUILD_DIR)
set -euo pipefail
build=$(cd "${1:?usage: compare_with_peer.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-15}
if [ "$rounds" -lt 9 ]; then
  echo "compare_with_peer: a median of fewer than 9 rounds says little; taking 9"
  rounds=9
fi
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

# The C program that only writes kalmur's PNG of the typical file: open,
# write, close.
KALMUR_DISPLAY=none "$build/kalmur" -b -o "$disk/typical.png" "$disk/typical.pat" >/dev/null 2>&1
{
  echo '#include <fcntl.h>'
  echo '#include <unistd.h>'
  echo 'static const unsigned char png[] = {'
  od -An -v -tu1 "$disk/typical.png" | tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
  echo '};'
  echo 'int main(int argc, char** argv) {'
  echo '  int fd = open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC, 0644);'
  echo '  if (fd < 0 || write(fd, png, sizeof png) != (long)sizeof png || close(fd) != 0) return 1;'
  echo '  return 0;'
  echo '}'
} >"$disk/png_writer.c"
cc -O2 -o "$disk/png_writer" "$disk/png_writer.c"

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
  in_place "png_writer typical" "$disk/png_writer" "$folder/png_writer.png"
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
    cpu[key " " $3] = $7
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
    for (p = 1; p <= 2; ++p) {
      floor = cpu["png_writer typical " places[p]]
      if (floor == "" || floor == 0) continue
      printf "processor time, typical, %-7s kalmur / C program writing its PNG = %5.2f (%.2f ms / %.2f ms)\n",
             places[p], cpu["kalmur typical " places[p]] / floor, cpu["kalmur typical " places[p]], floor
    }
    for (k = 1; k <= count; ++k)
      if ((keys[k] " memory") in median)
        printf "saving to the disk instead of memory: %-17s %+7.2f ms\n", keys[k],
               median[keys[k] " disk"] - median[keys[k] " memory"]
  }' "$disk/times"

# A file of a batch against a whole run, both on the disk.
if [ -x "$build/kalmur_bench" ]; then
  TMPDIR=$disk "$build/kalmur_bench" --benchmark_filter='^batch_of_100/kalmur_typical$' \
    --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null >"$disk/batch.csv"
  awk -F, -v times="$disk/times" '
    BEGIN {
      while ((getline line < times) > 0) {
        split(line, f, " ")
        if (f[1] == "kalmur" && f[2] == "typical" && f[3] == "disk") { run_wall = f[4]; run_cpu = f[7] }
      }
    }
    $1 ~ /batch_of_100.*_median"?$/ {
      wall = $3 / 100; cpu = $4 / 100
      printf "batch of 100 typical files, a file: %.2f ms (processor %.2f ms); a whole run: %.2f ms (processor %.2f ms)\n", wall, cpu, run_wall, run_cpu
      printf "batch / whole run: %.2f, by processor time %.2f\n", wall / run_wall, cpu / run_cpu
    }' "$disk/batch.csv"
fi
