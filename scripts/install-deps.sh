#!/usr/bin/env bash
# Installs, from Debian packages, everything the build, the tests and the benchmarks need.
# Safe to run again: packages already present are not fetched a second time.
set -euo pipefail

# Qt Charts' CMake files look for Qt OpenGL's, which qt6-charts-dev does not pull in.
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6network6 libqt6test6 libgl-dev
  picojson-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei
  qt6-svg-dev libqt6svg6 desktop-file-utils appstream
  qt6-charts-dev libqt6charts6 libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  shared-mime-info xdg-utils libfile-mimeinfo-perl
  xvfb xauth
  iproute2
  can-utils python3-can python3-canmatrix tshark
)
if [ "${BRELVO_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  # tshark's wireshark-common asks whether plain users may capture; answered "no" beforehand so the
  # installation never waits for a terminal (reading files needs no capture rights).
  echo 'wireshark-common wireshark-common/install-setuid boolean false' | "${sudo_cmd[@]}" debconf-set-selections
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
