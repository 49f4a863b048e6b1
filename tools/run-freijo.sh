#!/usr/bin/env bash
# Builds and starts Escolha do Freijó on Debian 12: installs what is missing
# (as root, or through sudo), configures and builds the program in build/,
# and starts it on the desktop.
#
#   tools/run-freijo.sh
set -euo pipefail

repo=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake g++ make qt6-base-dev qt6-wayland qt6-translations-l10n fonts-liberation fonts-dejavu-core)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "run-freijo: missing packages ${missing[*]}; run as root or install sudo" >&2
    exit 1
  fi
  echo "run-freijo: installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release \
  -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF
cmake --build "$repo/build" --target freijo -j "$(nproc)"

# Without a display Qt would only stop with a platform plugin error.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run-freijo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a desktop session; the program is built at $repo/build/ui/freijo" >&2
  exit 1
fi
exec "$repo/build/ui/freijo"
