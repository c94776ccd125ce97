#!/usr/bin/env bash
# The converted examples are what tools/convert_examples.sh writes now:
# every deck of examples/ through nec2c and nec2pat, compared byte for byte.
# Called with the build folder.
set -u
build=$(cd "${1:?usage: converted_examples_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/source"
cp -r "$source_dir/tools" "$source_dir/examples" "$tmp/source/"
"$tmp/source/tools/convert_examples.sh" "$build" || { echo "FAIL: the conversion of the examples failed"; exit 1; }
failures=0
for written in "$tmp"/source/examples/*.pat; do
  name=$(basename "$written")
  if ! cmp -s "$written" "$source_dir/examples/$name"; then
    echo "FAIL: examples/$name differs from what nec2c and nec2pat make of it (run tools/convert_examples.sh)"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
