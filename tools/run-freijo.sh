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

# Without a display the program says so in one line and ends with status 1.
exec "$repo/build/ui/freijo"
