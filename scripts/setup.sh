#!/usr/bin/env bash
# Installs what Dovrin needs to build, play and test, from Debian's packages.
set -euo pipefail

packages=(
  build-essential cmake pkg-config gzip
  freeglut3-dev libglew-dev libopenal-dev libopenal1 libx11-dev libgl1-mesa-dri
  console-data
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool x11-utils faketime libfaketime imagemagick openbox
  acl util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
