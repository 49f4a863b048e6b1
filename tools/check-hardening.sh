#!/usr/bin/env bash
# Checks a built binary for Debian's hardening features with hardening-check
# (package devscripts): PIE, stack protector, fortified libc calls, read-only
# relocations and immediate binding. Exits non-zero when any check fails.
# The release preset builds with these flags (cmake/hardening.cmake).
#
#   tools/check-hardening.sh build/release/ui/freijo
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY..." >&2
  exit 2
fi
if ! command -v hardening-check >/dev/null; then
  echo "check-hardening: hardening-check not found (apt-get install devscripts)" >&2
  exit 2
fi

status=0
for binary in "$@"; do
  if [ ! -x "$binary" ]; then
    echo "check-hardening: $binary is not an executable" >&2
    status=1
    continue
  fi
  # hardening-check exits non-zero when a feature is missing. Control flow
  # protection is not asked for: it needs every object of the link marked
  # for CET, and Debian 12's C start files (crt1.o, crti.o, crtn.o) are
  # not, so no program linked on Debian 12 has it, /usr/bin/ls included.
  # Our own code is still built with -fcf-protection.
  if ! hardening-check --nocfprotection "$binary"; then
    echo "check-hardening: $binary lacks a hardening feature" >&2
    status=1
  fi
done
exit $status
