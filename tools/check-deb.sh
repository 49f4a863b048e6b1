#!/usr/bin/env bash
# Checks the packages users install, as built from debian/ by
# dpkg-buildpackage (tools/build-deb.sh) on this release:
#   1. the manual pages render without a warning from man or groff;
#   2. the program and its -dbgsym package are there, and the packaged
#      program carries Debian's hardening features (tools/check-hardening.sh);
#   3. the AppStream record it installs passes appstreamcli --pedantic
#      (tools/validate-metainfo.sh);
#   4. lintian --pedantic on the .changes (source and binary packages)
#      reports no error and no warning (informational and pedantic tags, and
#      the overrides in debian/ with their reasons, are printed, not failed).
#
#   tools/check-deb.sh [DEB_DIR]    (DEB_DIR: where tools/build-deb.sh put
#                                    the packages; without it, or when it
#                                    holds none, they are built, and left in
#                                    DEB_DIR if given)
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }
for tool in man lintian hardening-check dpkg-deb appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/test.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${1:-$work/out}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
arch=$(dpkg --print-architecture)

echo "== manual pages"
for page in "$root"/man/man1/freijo.1 "$root"/man/*/man1/freijo.1; do
  # man-db's own check, as lintian runs it.
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$page" >/dev/null 2>"$work/man.err" ||
    fail "man could not render ${page#"$root"/}"
  [[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "${page#"$root"/} renders with warnings"; }
  echo "   ${page#"$root"/}: no warnings"
done

deb=$out/freijo_${version}_${arch}.deb
changes=$out/freijo_${version}_${arch}.changes
if [[ ! -f $deb || ! -f $changes ]]; then
  "$root/tools/build-deb.sh" "$out"
fi
for f in "$deb" "$changes" "$out/freijo-dbgsym_${version}_${arch}.deb" "$out/freijo_${version}.dsc"; do
  [[ -f $f ]] || fail "no $(basename "$f") in $out"
done

echo "== hardening of the packaged program"
dpkg-deb -x "$deb" "$work/unpacked"
"$root/tools/check-hardening.sh" "$work/unpacked/usr/bin/freijo" ||
  fail "the packaged program lacks a hardening feature"

echo "== the packaged AppStream record"
"$root/tools/validate-metainfo.sh" "$work/unpacked/usr/share/metainfo/br.freijo.escolhadofreijo.metainfo.xml" ||
  fail "the packaged AppStream record has issues under appstreamcli --pedantic"

echo "== lintian --pedantic $(basename "$changes")"
# lintian's exit status follows its own fail-on setting, which differs
# between releases; the tags are judged here instead.
lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>&1 || true
sed 's/^/   /' "$work/lintian.log"
# With AppStream 1.0 (Debian 13), lintian's run of appstreamcli warns of
# the one issue the record keeps on purpose, the missing homepage (the
# program has no web page, and names none rather than a made-up one); the
# pedantic check above has held every other issue of the record. An
# override would not do: Debian 12's lintian knows no such tag and fails on
# the override itself.
if grep -vE '^W: freijo: appstream-metadata-validation-failed ' "$work/lintian.log" |
  grep -qE '^[EW]: '; then
  fail "lintian reports errors or warnings"
fi
echo "   lintian $(lintian --version | awk '{print $2}'): no errors, no warnings"
echo "check-deb: passed"
