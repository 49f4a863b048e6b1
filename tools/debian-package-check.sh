#!/usr/bin/env bash
# The Debian source package (debian/) built and tested the way Debian does,
# in a fresh minimal root (debootstrap, Debian 13 by default) that has
# nothing but what the package declares:
#
#   1. `apt-get build-dep ./`, then `dpkg-buildpackage -us -uc`: the source
#      package, the program and its -dbgsym package, the unit tests run by
#      dh_auto_test on Qt's offscreen platform;
#   2. `lintian --pedantic` on the .changes (source and binaries): no error,
#      no warning (informational and pedantic tags, and the overrides with
#      their reasons, are printed);
#   3. `autopkgtest` on the .changes with the null runner: debian/tests run
#      against the installed package;
#   4. the cross builds `dpkg-buildpackage -a ARCH -Pcross,nocheck` for
#      each ARCH in CROSS (default "arm64 armhf"; CROSS= for none), each
#      after installing crossbuild-essential-ARCH and `apt-get build-dep -a
#      ARCH -Pcross,nocheck ./`, and a look at what they built.
#
#   tools/debian-package-check.sh [ROOT]
#        (as root; SUITE=trixie|bookworm picks the release, trixie by
#        default; ROOT defaults to a new temporary folder, removed at the end
#        unless KEEP_ROOT=1; OUT=DIR keeps the packages built)
#
# Each part's time is printed, and all of them at the end.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "debian-package-check: FAIL: $*" >&2; exit 1; }
# shellcheck source=tools/debian-root.sh
source "$repo/tools/debian-root.sh"
# shellcheck source=tools/packages.sh
source "$repo/tools/packages.sh"

read -r -a cross_archs <<<"${CROSS-arm64 armhf}"
suite=${SUITE:-trixie}
case $suite in bookworm | trixie) ;; *) fail "SUITE is bookworm or trixie, not '$suite'" ;; esac

debian_root_choose debian-package-check "${1:-}"
rootdir=$debian_root_dir

times=()
part_start=$SECONDS
part_done() {
  times+=("$(printf '%-34s %4d s' "$1:" $((SECONDS - part_start)))")
  echo "   ($1: $((SECONDS - part_start)) s)"
  part_start=$SECONDS
}

debian_root_open "$suite" || fail "no Debian $suite root at $rootdir"
debian_root_copy_tree "$repo"
# dpkg-buildpackage writes its results beside the source folder: the tree
# goes one level down, so that they land in /pkg.
in_root bash -c 'rm -rf /pkg && mkdir /pkg && cp -a /src /pkg/freijo'
part_done "root ($suite)"

apt_in_root() {
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o Dpkg::Use-Pty=0 "$@"
}

echo "== Debian $suite: Debian's packaging tools, then the Build-Depends alone"
in_root bash -c 'cd /pkg/freijo && source tools/packages.sh &&
  freijo_install_packages debian-package' || fail "the packaging tools do not install"
apt_in_root build-dep -y --no-install-recommends ./pkg/freijo >"$rootdir/build-dep.log" 2>&1 ||
  { tail -n 30 "$rootdir/build-dep.log" >&2; fail "apt-get build-dep ./"; }
grep -E '^[0-9]+ upgraded' "$rootdir/build-dep.log" || true
part_done "packaging tools and Build-Depends"

echo "== dpkg-buildpackage -us -uc (unit tests included)"
in_root bash -c "cd /pkg/freijo && dpkg-buildpackage -us -uc -j$(nproc)" \
  >"$rootdir/build.log" 2>&1 || { tail -n 60 "$rootdir/build.log" >&2; fail "dpkg-buildpackage"; }
grep -E '^ *[0-9]+% tests passed|tests passed, ' "$rootdir/build.log" | tail -n 1 | sed 's/^ */   /'
native_arch=$(in_root dpkg --print-architecture)
version=$(in_root dpkg-parsechangelog -l /pkg/freijo/debian/changelog -SVersion)
changes=/pkg/freijo_${version}_${native_arch}.changes
for f in "freijo_${version}.dsc" "freijo_${version}.tar.xz" "freijo_${version}_${native_arch}.deb" \
  "freijo-dbgsym_${version}_${native_arch}.deb" "freijo_${version}_${native_arch}.changes"; do
  [[ -f $rootdir/pkg/$f ]] || fail "dpkg-buildpackage made no $f: $(ls "$rootdir/pkg")"
  echo "   $f"
done
part_done "dpkg-buildpackage (with tests)"

echo "== lintian --pedantic $(basename "$changes")"
# lintian's exit status follows its own fail-on setting, which differs
# between releases; the tags are judged here instead.
in_root lintian --pedantic --display-info --show-overrides --tag-display-limit 0 \
  "$changes" >"$rootdir/lintian.log" 2>&1 || true
sed 's/^/   /' "$rootdir/lintian.log"
if grep -qE '^[EW]: ' "$rootdir/lintian.log"; then
  fail "lintian reports errors or warnings"
fi
echo "   lintian $(in_root lintian --version | awk '{print $2}'): no errors, no warnings"
part_done "lintian"

echo "== autopkgtest (null runner) on the installed package"
in_root bash -c "cd /pkg && autopkgtest --output-dir /pkg/autopkgtest \
  $changes -- null" >"$rootdir/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$rootdir/autopkgtest.log" >&2; fail "autopkgtest"; }
autopkgtest_verdicts "$rootdir/autopkgtest.log"
part_done "autopkgtest"

if [[ -n ${OUT:-} ]]; then
  mkdir -p "$OUT"
  cp "$rootdir"/pkg/freijo*_"$version"* "$OUT"/
fi

if ((${#cross_archs[@]})); then
  for arch in "${cross_archs[@]}"; do
    echo "== cross build for $arch: dpkg-buildpackage -a $arch -Pcross,nocheck"
    in_root dpkg --add-architecture "$arch"
    apt_in_root update >/dev/null
    # apt-get build-dep -a adds build-essential for the build machine, not
    # the cross compilers: Debian's crossbuild-essential package brings them.
    apt_in_root install -y --no-install-recommends "crossbuild-essential-$arch" \
      >"$rootdir/cross-$arch.log" 2>&1 ||
      { tail -n 30 "$rootdir/cross-$arch.log" >&2; fail "crossbuild-essential-$arch does not install"; }
    apt_in_root build-dep -y --no-install-recommends -a "$arch" -Pcross,nocheck ./pkg/freijo \
      >"$rootdir/build-dep-$arch.log" 2>&1 ||
      { tail -n 30 "$rootdir/build-dep-$arch.log" >&2; fail "apt-get build-dep -a $arch ./"; }
    part_done "$arch: Build-Depends"
    in_root bash -c "cd /pkg/freijo && dpkg-buildpackage -us -uc -B -a $arch -Pcross,nocheck \
      -j$(nproc)" >"$rootdir/build-$arch.log" 2>&1 ||
      { tail -n 60 "$rootdir/build-$arch.log" >&2; fail "dpkg-buildpackage -a $arch"; }
    deb=$rootdir/pkg/freijo_${version}_${arch}.deb
    [[ -f $deb ]] || fail "the $arch build made no $(basename "$deb")"
    [[ -f $rootdir/pkg/freijo-dbgsym_${version}_${arch}.deb ]] || fail "the $arch build made no -dbgsym package"
    in_root dpkg-deb -x "/pkg/freijo_${version}_${arch}.deb" "/pkg/x-$arch"
    said=$(in_root file -b "/pkg/x-$arch/usr/bin/freijo")
    echo "   $(basename "$deb"): usr/bin/freijo: ${said%%, BuildID*}"
    case $arch in
      arm64) [[ $said == *"ARM aarch64"* ]] ;;
      armhf) [[ $said == *"ARM, EABI5"* ]] ;;
      *) [[ $said == ELF* ]] ;;
    esac || fail "the $arch package's program is not built for $arch"
    echo "   Depends: $(in_root dpkg-deb -f "/pkg/freijo_${version}_${arch}.deb" Depends)"
    [[ -n ${OUT:-} ]] && cp "$deb" "$rootdir/pkg/freijo-dbgsym_${version}_${arch}.deb" "$OUT"/
    part_done "$arch: dpkg-buildpackage"
  done
fi

echo "== times"
printf '   %s\n' "${times[@]}"
echo "debian-package-check: passed on Debian $suite"
