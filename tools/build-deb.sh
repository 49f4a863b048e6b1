#!/usr/bin/env bash
# Builds the Debian package users install, for the release this runs on
# (Debian 12 or 13), and writes it to OUTDIR:
#
#   tools/build-deb.sh OUTDIR        ->  OUTDIR/freijo_<version>_<arch>.deb
#
# The program comes from the hardened release configuration (preset
# release, build/release). The package is put together as Debian's own
# tools would: `cmake --install` into a staging tree, the program stripped
# of its debug information and notes (as dh_strip does), the manual pages
# and the Debian changelog compressed without names or times (dh_compress),
# dependencies from dpkg-shlibdeps, the control file from dpkg-gencontrol
# with packaging/debian/control and changelog, and dpkg-deb to pack it.
#
# The same commit gives the same bytes: every time stamp is
# SOURCE_DATE_EPOCH (the last commit's time, or the changelog's date outside
# a git checkout), owners are root, modes are set explicitly whatever the
# umask, and the compiler maps the source folder away
# (tools/check-reproducible.sh compares two builds).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)

fail() { echo "build-deb: $*" >&2; exit 1; }
# What is missing is installed (as root, or through sudo).
source "$root/tools/packages.sh"
freijo_install_packages deb || fail "could not install the build tools"

# Sorting and tool messages in one language; the time zone and umask are
# left as they come (tools/check-reproducible.sh varies them).
export LC_ALL=C
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -STimestamp)
  fi
fi
export SOURCE_DATE_EPOCH

build="$root/build/release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package's version is the program's, with the Debian revision added.
deb_version=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -SVersion)

echo "== build-deb: the program (preset release, $build)"
# Only the program: the tests and benchmarks are built and run by
# tools/test.sh, and need packages the package does not.
cmake --preset release -S "$root" -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF \
  >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure failed"; }
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ ${deb_version%-*} == "$project_version" ]] ||
  fail "packaging/debian/changelog is at $deb_version, the program at $project_version"
cmake --build "$build" --target freijo -j"$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; fail "build failed"; }

echo "== build-deb: staging"
# dpkg-gencontrol and dpkg-shlibdeps work on a debian/ folder beside the
# staging tree, as in a source package.
pkg="$work/debian/freijo"
mkdir -p "$pkg"
cp "$root/packaging/debian/control" "$root/packaging/debian/changelog" "$work/debian/"
DESTDIR="$pkg" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

strip --remove-section=.comment --remove-section=.note "$pkg/usr/bin/freijo"
doc="$pkg/usr/share/doc/freijo"
mkdir -p "$doc"
gzip -9nc "$root/packaging/debian/changelog" >"$doc/changelog.Debian.gz"
mkdir -p "$pkg/usr/share/lintian/overrides"
cp "$root/packaging/debian/freijo.lintian-overrides" "$pkg/usr/share/lintian/overrides/freijo"
while IFS= read -r -d '' page; do
  gzip -9nf "$page"
done < <(find "$pkg/usr/share/man" -type f -name '*.[1-9]' -print0)

mkdir -p "$pkg/DEBIAN"
(cd "$work" && dpkg-shlibdeps -Tdebian/freijo.substvars debian/freijo/usr/bin/freijo) ||
  fail "dpkg-shlibdeps failed"
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
(cd "$work" && dpkg-gencontrol -pfreijo -Pdebian/freijo -Tdebian/freijo.substvars) ||
  fail "dpkg-gencontrol failed"
# Modes from the package's rules, not from whoever's umask checked out or
# built the tree.
find "$pkg" -type d -exec chmod 0755 {} +
find "$pkg" -type f -exec chmod 0644 {} +
chmod 0755 "$pkg/usr/bin/freijo"
find "$pkg" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

arch=$(sed -n 's/^Architecture: //p' "$pkg/DEBIAN/control")
deb="$out/freijo_${deb_version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null ||
  fail "dpkg-deb failed"
echo "== build-deb: $deb"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"
