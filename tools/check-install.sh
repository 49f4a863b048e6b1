#!/usr/bin/env bash
# Checks that the program installs and starts as Linux desktop software:
#   1. the desktop entry and the AppStream record validate, the installed
#      record under appstreamcli --pedantic (tools/validate-metainfo.sh);
#   2. `cmake --install` into a temporary DESTDIR lays out every file;
#   3. the package built from debian/ by dpkg-buildpackage
#      (tools/build-deb.sh), freijo_<version>_<arch>.deb, has shlibdeps
#      dependencies and the layout's fonts;
#   4. from a clean temporary folder, `apt-get install ./freijo_*.deb`
#      installs it, `freijo` starts from the PATH under its own Xvfb and its
#      window "Escolha do Freijó" appears, and it ends with status 0 when
#      asked to stop;
#   5. `apt-get remove freijo` takes it away again.
#
#   tools/check-install.sh BUILD_DIR [DEB_DIR]
#
# BUILD_DIR is a configured build tree of this project; the program is built
# in it if it is not yet, and its `cmake --install` is checked. DEB_DIR
# holds the packages tools/build-deb.sh built; without it they are built
# here.
# Needs root for apt-get. Exits non-zero on the first failure; every step is
# bounded in time, and the window steps wait for states (the window there,
# the program ended) for at most X_WAIT seconds (20 by default), keeping a
# screenshot in X_SHOTS (default build/screenshots) on a time-out.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [DEB_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
app_id=br.freijo.escolhadofreijo

say() { printf '== %s\n' "$*"; }
fail() { printf 'check-install: FAIL: %s\n' "$*" >&2; exit 1; }

for tool in desktop-file-validate appstreamcli cmake dpkg-deb apt-get python3 Xvfb xdotool xwininfo file timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
[[ $EUID -eq 0 ]] || fail "apt-get install needs root"
[[ -f $build/CMakeCache.txt ]] || fail "$build is not a configured build tree"

work=$(mktemp -d)
installed_by_us=0
cleanup() {
  local rc=$?
  if [[ $installed_by_us -eq 1 ]]; then
    DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove -y -qq freijo >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT

say "validating the desktop entry and the AppStream record"
timeout 60 desktop-file-validate "$root/packaging/freijo.desktop" || fail "desktop-file-validate"
# The record as written is in AppStream 1.0's form, whose <developer>
# Debian 12's 0.16 notes as unknown; the installed one is in the release's.
"$root/tools/validate-metainfo.sh" --plain "$root/packaging/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

say "building the program"
cmake --build "$build" --target freijo >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; fail "the program does not build"; }

say "installing into a temporary DESTDIR"
stage="$work/stage"
DESTDIR="$stage" timeout 300 cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
expect_file() {
  [[ -f $stage/$1 ]] || fail "cmake --install did not install /$1"
}
expect_file usr/bin/freijo
[[ -x $stage/usr/bin/freijo ]] || fail "/usr/bin/freijo is not executable"
expect_file usr/share/applications/freijo.desktop
expect_file "usr/share/metainfo/$app_id.metainfo.xml"
expect_file usr/share/icons/hicolor/32x32/apps/freijo.png
expect_file usr/share/icons/hicolor/64x64/apps/freijo.png
expect_file usr/share/icons/hicolor/256x256/apps/freijo.png
expect_file usr/share/doc/freijo/copyright
expect_file usr/share/man/man1/freijo.1
expect_file usr/share/man/pt_BR/man1/freijo.1
file -b "$stage/usr/share/icons/hicolor/32x32/apps/freijo.png" | grep -q '^PNG image data, 32 x 32,' ||
  fail "the 32x32 icon is not a 32x32 PNG"
file -b "$stage/usr/share/icons/hicolor/64x64/apps/freijo.png" | grep -q '^PNG image data, 64 x 64,' ||
  fail "the 64x64 icon is not a 64x64 PNG"
file -b "$stage/usr/share/icons/hicolor/256x256/apps/freijo.png" | grep -q '^PNG image data, 256 x 256,' ||
  fail "the 256x256 icon is not a 256x256 PNG"
timeout 60 desktop-file-validate "$stage/usr/share/applications/freijo.desktop" ||
  fail "the installed desktop entry does not validate"
"$root/tools/validate-metainfo.sh" "$stage/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the installed AppStream record has issues under appstreamcli --pedantic"

debs_dir=${2:-}
if [[ -z $debs_dir ]]; then
  say "building the .deb (tools/build-deb.sh: dpkg-buildpackage)"
  debs_dir=$work/deb
  "$root/tools/build-deb.sh" "$debs_dir" >"$work/deb.log" 2>&1 ||
    { cat "$work/deb.log" >&2; fail "tools/build-deb.sh"; }
fi
debs=("$debs_dir"/freijo_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single freijo_*.deb in $debs_dir: $(ls "$debs_dir")"
deb_name=$(basename "${debs[0]}")
[[ $(dpkg-deb -f "${debs[0]}" Package) == freijo ]] || fail "the package is not named freijo"
[[ $(dpkg-deb -f "${debs[0]}" Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "the package is not built for $(dpkg --print-architecture)"
depends=$(dpkg-deb -f "${debs[0]}" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks the Qt libraries (shlibdeps?): $depends"
# The layout's faces are part of the window, not a nicety.
[[ $depends == *fonts-liberation* && $depends == *fonts-dejavu-core* ]] ||
  fail "Depends lacks the layout's fonts: $depends"
echo "   $deb_name, Depends: $depends"

say "installing $deb_name with apt-get from a clean folder"
clean="$work/clean"
mkdir "$clean"
cp "${debs[0]}" "$clean/"
if dpkg -s freijo >/dev/null 2>&1; then
  # A leftover from an earlier run would make apt-get skip the install.
  DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove -y -qq freijo >/dev/null ||
    fail "could not remove an earlier freijo"
fi
installed_by_us=1
# Without recommended packages, as on servers turned desktops and in
# containers: what the window needs must be a dependency.
(cd "$clean" && DEBIAN_FRONTEND=noninteractive timeout 900 apt-get install -y -qq --no-install-recommends ./freijo_*.deb) \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install ./$deb_name"; }
[[ $(dpkg-query -W -f='${Status}' freijo) == "install ok installed" ]] || fail "freijo is not installed"

say "starting freijo from the PATH under Xvfb"
# tests/e2e/installed_window.py: a plain environment, as a user's session
# would give (only the system PATH, so the program found is the installed
# one), started from the clean folder; the window viewable, then SIGTERM,
# which the program treats as a request to close, and exit status 0.
(cd "$clean" && python3 "$root/tests/e2e/installed_window.py" --bare) ||
  fail "freijo from the PATH in a window"

say "removing the package"
DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove -y -qq freijo >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get remove freijo"; }
installed_by_us=0
[[ ! -e /usr/bin/freijo ]] || fail "/usr/bin/freijo is still there after the removal"

say "install check passed"
