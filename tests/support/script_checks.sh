# The opening and closing shared by the whole-program test scripts, sourced
# right after `set -u`: the build folder from the script's argument, the
# source folder, a scratch folder removed on exit, `fail` to count a failed
# check and `end_with_tally` to end with the tally.
build=$(cd "${1:?usage: $(basename "$0") BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# end_with_tally WHAT: the script's exit, with its tally.
end_with_tally() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
  fi
  echo "$1: all passed"
}
