#!/usr/bin/env bash
# Builds and starts Escolha do Freijó on Debian 12 or 13: installs what is
# missing (as root, or through sudo), configures and builds the program in
# build/, and starts it on the desktop.
#
#   tools/run-freijo.sh
set -euo pipefail

repo=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
# What is missing is installed (as root, or through sudo), with the same
# package list tools/test.sh uses.
source "$repo/tools/packages.sh"
freijo_install_packages run

cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release \
  -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF
cmake --build "$repo/build" --target freijo -j "$(nproc)"

# Without a display Qt would only stop with a platform plugin error.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run-freijo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a desktop session; the program is built at $repo/build/ui/freijo" >&2
  exit 1
fi
exec "$repo/build/ui/freijo"
