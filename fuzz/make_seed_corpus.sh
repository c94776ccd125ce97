#!/usr/bin/env bash
# Builds the fuzzers' seed corpus in OUT_DIR: the example pattern files,
# small files with the cases the reader's tests cover (header forms,
# commas, blank items, line-feed-only lines, Ctrl-Z, quotes, fields that
# overflow), the listings nec2c writes for the converter's decks, and every
# input kept in fuzz/regressions/.
#
# The files that fill the point table (14999 and 15000 samples) go to
# WHOLE_DIR instead (OUT_DIR when not given): a run of one sorts 15000
# points at one depth and takes some 150 ms under the sanitizers, as long
# as a dozen runs of a typical pattern, and a mutation of one changes a
# few of its 30000 bytes and costs as much. They are worth running once
# each, not mutating.
set -euo pipefail
out=${1:?usage: make_seed_corpus.sh OUT_DIR [WHOLE_DIR]}
whole=${2:-$out}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out" "$whole"

cp "$source_dir"/examples/*.pat "$out"/
if compgen -G "$source_dir/fuzz/regressions/*" >/dev/null; then
  cp "$source_dir"/fuzz/regressions/* "$out"/
fi

# One sample line with the fields at their positions: vertical angle 1-10,
# azimuth 15-19, levels 28-38, 42-49 and 56-63.
sample() { printf '%-10s    %5s        %11s   %8s      %8s' "$1" "$2" "${4:--3.01}" "${5:--12.50}" "$3"; }

header='ANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3'
title=$'RADIATION PATTERN  14.2 MHZ\r\nGAIN IN DBI\r\n'
up=$(sample 10.0 0 0.00)
down=$(sample -10.0 90 -6.00)

seed() {  # NAME BYTES
  printf '%s' "$2" >"$out/seed_$1"
}

seed title_header_samples "$title$header"$'\r\n'"$up"$'\r\n'"$down"$'\r\n'
seed indented_header $'  \t'"$header"$'\r\n'"$up"$'\r\n'
seed lower_case_header $'angle  azim\r\n'"$up"$'\r\n'
seed header_with_comma $'ANGLE, THETA  PHI\r\n'"$up"$'\r\n'
seed comma_in_data "$header"$'\r\n'"$up,   $down"$'\r\n'
seed tab_indented_data "$header"$'\r\n\t'"$up"$'\r\n   '"$down"$'\r\n'
seed blank_lines "$header"$'\r\n\r\n'"$up"$'\r\n\r\n'
seed second_header "$header"$'\r\n'"$up"$'\r\n'"$header"$'\r\nEND OF PATTERN\r\n'
seed line_feeds_only "$header"$'\n'"$up"$'\n'"$down"$'\n'
seed ctrl_z "$header"$'\r\n'"$up"$'\r\n\x1a'"$down"$'\r\n'
seed quoted_items "$header"$'\r\n"'"$up"$'"\r\n"unclosed, quote\r\n'
seed sixty_characters "$header"$'\r\n'"$(sample 30.0 20 -7.25)"$'\r\n'
seed halves_to_even "$header"$'\r\n'"$(sample 12.5 13.5 -2.00)"$'\r\n'
seed largest_radius "$header"$'\r\n'"$(sample 0 0 15.563)"$'\r\n'
seed radius_overflow "$header"$'\r\n'"$(sample 0 0 15.5633)"$'\r\n'
seed angle_overflow "$header"$'\r\n'"$(sample 32767.5 0 0)"$'\r\n'
seed elevation_overflow "$header"$'\r\n'"$up"$'\r\n'"$(sample -32679 0 0)"$'\r\n'
seed level_beyond_single "$header"$'\r\n'"$(sample 0 0 1E39)"$'\r\n'
seed exponents_and_signs "$header"$'\r\n'"$(sample 1D1 -2e+1 -.5E-1 +3 1.5e)"$'\r\n'
seed blanks_after_last_line "$header"$'\r\n'"$up"$'\r\n   '
seed header_last "$title$header"$'\r\n'
seed empty ''
# Shell strings hold no NUL byte: this one is written directly.
printf '%s\r\n%s\0%s\0\r\n' "$header" "${up:0:20}" "${up:20}" >"$out/seed_nul_bytes"

# Blank items after the header are samples at the centre's level: 14999
# fill the point table to the last entry that sorts, 15000 leave the sort
# no room.
for count in 14999 15000; do
  printf 'ANGLE\r\n%s' "$(printf '\r\n%.0s' $(seq "$count"))" >"$whole/seed_${count}_blank_samples"
done

# Two rows whose last patch reaches from the centre to the edge of the
# table's range: an image too large for the patch buffer.
wide=$header$'\r\n'
for column in $(seq 0 36); do wide+=$(sample 90 $((column * 10)) -200)$'\r\n'; done
for column in $(seq 0 36); do wide+=$(sample 90 $((column * 10)) "$((column % 2 * 15))")$'\r\n'; done
seed wide_patch "$wide"

# A grid of 3 rows of 37 samples, enough to paint patches.
grid=$header$'\r\n'
for row in 0 1 2; do
  for column in $(seq 0 36); do grid+=$(sample $((row * 30)) $((column * 10)) "-$(((row * 7 + column) % 20))")$'\r\n'; done
done
seed three_rows "$grid"

# What nec2c writes for the converter's small decks, for the listing parser.
if command -v nec2c >/dev/null; then
  for deck in "$source_dir"/tests/convert/decks/*.nec "$source_dir"/examples/*.nec; do
    listing="$out/listing_$(basename "$deck" .nec).out"
    nec2c -i "$deck" -o "$listing" >/dev/null
    [ "$(wc -c <"$listing")" -le 400000 ] || rm "$listing"
  done
fi

# An MSI antenna file (a beam in both cuts, header keys of each kind) and
# CSV patterns with each separator and comments, for their readers.
{
  printf 'NAME SEED SECTOR\r\nMAKE SEEDS\r\nFREQUENCY 1800\r\nH_WIDTH 65\r\nGAIN 15.35 dBd\r\n'
  printf 'TILT ELECTRICAL\r\nCOMMENT a seed\r\nPOLARIZATION +45\r\n'
  for cut in HORIZONTAL VERTICAL; do
    printf '%s 360\r\n' "$cut"
    awk 'BEGIN { for (a = 0; a < 360; a++) { off = a < 180 ? a : 360 - a; x = (off / 20) ^ 2; if (x > 40) x = 40;
      printf "%d %.2f\r\n", a, x } }'
  done
} >"$out/seed_sector.msi"
printf '# frequency_mhz: 14.2\n# gain: directive\ntheta,phi,gain_dbi\n0,0,-3.5\n90,0,2.15\n90,10,1e-3 # a comment\n' \
  >"$out/seed_comma.csv"
printf 'THETA;PHI;GAIN_DBI\r\n0;0;-3.5\r\n\r\n90;350;+2\r\n' >"$out/seed_semicolon.csv"
printf 'theta phi gain_dbi\n0\t0 -999.99\n180 359.5 -0.25\n' >"$out/seed_blanks.csv"
