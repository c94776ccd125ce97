#!/usr/bin/env bash
# The example pattern files are what tools/make_examples.py writes: the
# generator is run into a scratch folder (it reads every file back by the
# reader's field positions as it goes) and its output compared byte for
# byte with examples/. Called with the build folder, which it does not use.
set -u
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$source_dir/tools/make_examples.py" "$tmp" || { echo "FAIL: the generator's own check failed"; exit 1; }
failures=0
for written in "$tmp"/*.pat; do
  name=$(basename "$written")
  if ! cmp -s "$written" "$source_dir/examples/$name"; then
    echo "FAIL: examples/$name differs from what the generator writes (run tools/make_examples.py)"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
