#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need,
# only when one is missing. Pass extra package names to install them too.
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libpng-dev zlib1g-dev libgtest-dev libcli11-dev
          libbenchmark-dev libsdl2-dev console-setup-linux python3
          xvfb xauth xdotool x11-apps imagemagick nec2c strace "$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
