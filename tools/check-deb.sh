#!/usr/bin/env bash
# Checks the package users install, as built by tools/build-deb.sh on this
# release:
#   1. the manual pages render without a warning from man or groff;
#   2. the packaged program carries Debian's hardening features
#      (tools/check-hardening.sh);
#   3. lintian --pedantic reports no error and no warning (informational and
#      pedantic tags, and the overrides in packaging/debian/ with their
#      reasons, are printed, not failed).
#
#   tools/check-deb.sh [OUTDIR]     (the package is left in OUTDIR if given)
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }
for tool in man lintian hardening-check dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/test.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${1:-$work/out}

echo "== manual pages"
for page in "$root"/man/man1/freijo.1 "$root"/man/*/man1/freijo.1; do
  # man-db's own check, as lintian runs it.
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$page" >/dev/null 2>"$work/man.err" ||
    fail "man could not render ${page#"$root"/}"
  [[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "${page#"$root"/} renders with warnings"; }
  echo "   ${page#"$root"/}: no warnings"
done

"$root/tools/build-deb.sh" "$out"
debs=("$out"/freijo_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package in $out"
deb=${debs[0]}

echo "== hardening of the packaged program"
dpkg-deb -x "$deb" "$work/unpacked"
"$root/tools/check-hardening.sh" "$work/unpacked/usr/bin/freijo" ||
  fail "the packaged program lacks a hardening feature"

echo "== lintian --pedantic $(basename "$deb")"
# lintian's exit status follows its own fail-on setting, which differs
# between releases; the tags are judged here instead.
lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
sed 's/^/   /' "$work/lintian.log"
if grep -qE '^[EW]: ' "$work/lintian.log"; then
  fail "lintian reports errors or warnings"
fi
echo "   lintian $(lintian --version | awk '{print $2}'): no errors, no warnings"
echo "check-deb: passed"
