#!/usr/bin/env bash
# Checks built binaries for Debian's hardening features with hardening-check
# (package devscripts): PIE, stack protector, fortified libc calls, read-only
# relocations, immediate binding, and whatever later checks this release's
# hardening-check knows. Exits non-zero when any required check fails.
# The release preset builds with these flags (cmake/hardening.cmake).
#
#   tools/check-hardening.sh BINARY...
#
# Each release's hardening-check is asked which checks it has (Debian 13's
# adds "Branch Protection"); every check is required except those no binary
# built on this machine could pass, which are skipped with the reason
# printed.
set -uo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY..." >&2
  exit 2
fi
if ! command -v hardening-check >/dev/null; then
  echo "check-hardening: hardening-check not found (apt-get install devscripts)" >&2
  exit 2
fi

# The options that turn a check off, one for each check this version knows.
known=$(hardening-check --help 2>&1 | grep -oE -- '--no[a-z]+' | sort -u)
knows() { grep -qx -- "$1" <<<"$known"; }
arch=$(dpkg --print-architecture 2>/dev/null || uname -m)

skip=()
skip_because() {
  skip+=("$1")
  echo "check-hardening: not required: $2"
}

# Control flow integrity is x86's IBT and SHSTK marking, which the linker
# gives a program only when every object of the link has it, the C library's
# start files included.
if knows --nocfprotection; then
  case $arch in
    amd64 | i386)
      libdir=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
      unmarked=()
      for start in Scrt1.o crti.o crtn.o; do
        [ -f "$libdir/$start" ] || continue
        readelf -n "$libdir/$start" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK' ||
          unmarked+=("$start")
      done
      if [ ${#unmarked[@]} -gt 0 ]; then
        skip_because --nocfprotection "control flow integrity: this release's C start files (${unmarked[*]}) are not marked for IBT/SHSTK, so no program linked here has it (our code is still built with -fcf-protection)"
      fi ;;
    *)
      skip_because --nocfprotection "control flow integrity: x86's IBT/SHSTK, and this is $arch" ;;
  esac
fi

# Branch protection is AArch64's BTI and PAC (-mbranch-protection).
if knows --nobranchprotection && [ "$arch" != arm64 ]; then
  skip_because --nobranchprotection "branch protection: AArch64's BTI/PAC, and this is $arch"
fi

status=0
for binary in "$@"; do
  if [ ! -x "$binary" ]; then
    echo "check-hardening: $binary is not an executable" >&2
    status=1
    continue
  fi
  # hardening-check exits non-zero when a required feature is missing.
  if ! hardening-check "${skip[@]}" "$binary"; then
    echo "check-hardening: $binary lacks a hardening feature" >&2
    status=1
  fi
done
exit $status
