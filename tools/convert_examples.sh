#!/usr/bin/env bash
# Writes the converted examples: each examples/*.nec deck run through nec2c
# and nec2pat into examples/NAME.pat, and the Yagi a second time turned by
# 90 degrees. The listings are written in a scratch folder, under the
# deck's name, which the pattern files mention.
# Usage: tools/convert_examples.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: convert_examples.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
for deck in "$source_dir"/examples/*.nec; do
  name=$(basename "$deck" .nec)
  nec2c -i "$deck" -o "$name.out" >/dev/null
  "$build/nec2pat" -o "$source_dir/examples/$name.pat" "$name.out"
done
"$build/nec2pat" --turn 90 -o "$source_dir/examples/yagi_over_ground_turned.pat" yagi_over_ground.out
