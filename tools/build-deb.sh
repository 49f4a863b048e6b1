#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/ with
# dpkg-buildpackage, for the release this runs on (Debian 12 or 13), and
# puts them in OUTDIR:
#
#   tools/build-deb.sh OUTDIR
#     ->  OUTDIR/freijo_<version>_<arch>.deb, freijo-dbgsym_..._<arch>.deb,
#         freijo_<version>.dsc and .tar.xz, the .buildinfo and the .changes
#
# What it adds to `dpkg-buildpackage -us -uc` run in the tree itself: the
# packaging tools and the Build-Depends are installed when missing (as root,
# or through sudo), and the build runs in a copy of the tree as committed
# plus what is changed in it, in a temporary folder (TMPDIR), so that the
# working tree's build/ folders stay out of the source package and
# debian/rules clean touches nothing of the working tree.
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on (nocheck: the unit
# tests are neither built nor run).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)

fail() { echo "build-deb: $*" >&2; exit 1; }
# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
freijo_install_packages deb || fail "could not install dpkg-dev and debhelper"
freijo_install_build_depends "$root" || fail "apt-get build-dep ./ failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/freijo
mkdir "$src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$src" -xf -
else
  tar -C "$root" --exclude=./build --exclude='./obj-*' -cf - . | tar -C "$src" -xf -
fi

echo "== build-deb: dpkg-buildpackage -us -uc in $src"
(cd "$src" && dpkg-buildpackage -us -uc -j"$(nproc)") >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage failed (log above)"; }
grep -E 'tests passed, ' "$work/build.log" | tail -n 1 | sed 's/^ */   /' || true

rm -f "$out"/freijo_* "$out"/freijo-dbgsym_*
cp "$work"/freijo_* "$work"/freijo-dbgsym_* "$out"/
for f in "$out"/*.deb; do
  echo "== build-deb: $f"
done
echo "   Depends: $(dpkg-deb -f "$(ls "$out"/freijo_*.deb)" Depends)"
