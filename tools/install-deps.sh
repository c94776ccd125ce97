#!/usr/bin/env bash
# Installs the Debian packages that building the programs needs, only when
# one is missing. With --for-tests, also those that only the tests use:
# GoogleTest, libpng and zlib to decode the pictures and check their
# chunks, the benchmark library (the benchmarks are built with the tests),
# a virtual X server and the tools that drive and photograph the window,
# python3 and the NEC-2 engine for the converter's fixtures, strace to see
# a save wait for the disk. Extra package names are installed too.
# Usage: install-deps.sh [--for-tests] [PACKAGE...]
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libdeflate-dev libgif-dev nlohmann-json3-dev libhdf5-dev
          libsdl2-dev console-setup-linux)
test_packages=(libgtest-dev libpng-dev zlib1g-dev libbenchmark-dev python3 xvfb xauth xdotool x11-apps imagemagick nec2c
               strace)
if [ "${1:-}" = --for-tests ]; then
  shift
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# Another install (a second checkout's, the system's own updates) may hold
# the package lock for a while: apt-get install waits for it itself; apt-get
# update gives up at once on a held lock of the package lists, so it is
# tried again until the lock is free.
lock_wait_seconds=900
apt_get() { "${sudo_cmd[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait_seconds "$@"; }

update_package_lists() {
  local waited=0 output
  until output=$(apt_get update -qq 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$waited" -ge "$lock_wait_seconds" ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another install to release the package lists"
    sleep 5
    waited=$((waited + 5))
  done
  [ -z "$output" ] || printf '%s\n' "$output"
}

update_package_lists
apt_get install -y -qq --no-install-recommends "${missing[@]}"
