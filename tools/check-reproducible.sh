#!/usr/bin/env bash
# Shows that the packages are reproducible, with Debian's reprotest: from a
# clone of the last commit it builds them with dpkg-buildpackage twice, the
# second build varied in every way reprotest can vary it on this machine
# itself (its null server: as root, no virtual machine), and compares the
# .deb files, the program's and its -dbgsym package, byte for byte.
#
#   tools/check-reproducible.sh [KEEPDIR]   (reprotest's store, kept: the
#                                            packages of each build in
#                                            KEEPDIR/control and
#                                            KEEPDIR/experiment-1)
#
# The second build gets another environment, build path, kernel version,
# address layout, number of processors, clock (faketime), order of a
# folder's entries (disorderfs), host and domain name, HOME, locale, PATH,
# time zone and umask. The one variation left out is user_group: it needs
# other accounts and sudo.
#
# The unit tests are not run (DEB_BUILD_OPTIONS=nocheck): they do not change
# what is packed. Only committed work is compared: the clone is of HEAD.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-reproducible: FAIL: $*" >&2; exit 1; }
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || fail "$repo is not a git checkout"
# shellcheck source=tools/packages.sh
source "$repo/tools/packages.sh"
freijo_install_packages reproducible || fail "could not install reprotest"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks "$repo" "$work/freijo"
freijo_install_build_depends "$work/freijo" || fail "apt-get build-dep ./ failed"
store=${1:-$work/store}
[[ ! -e $store ]] || [[ -z $(ls -A "$store") ]] || fail "$store is not empty"

start=$SECONDS
echo "== reprotest: two builds of $(git -C "$repo" log -1 --format=%h), the second varied"
(cd "$work" && DEB_BUILD_OPTIONS=nocheck reprotest --verbosity 1 --vary=-user_group \
  --store-dir "$store" freijo '../*.deb' -- null) >"$work/reprotest.log" 2>&1 ||
  { tail -n 80 "$work/reprotest.log" >&2; fail "reprotest (the differences above)"; }
grep -E '^(INFO:reprotest:build|Reproduction|No differences|[0-9a-f]{64} )' "$work/reprotest.log" |
  sed 's/^/   /' || true

names=$(cd "$store/control" && echo *.deb)
[[ $names == *freijo_* && $names == *freijo-dbgsym_* ]] ||
  fail "the builds did not make the program's and its -dbgsym package: $names"
for name in $names; do
  cmp -s "$store/control/$name" "$store/experiment-1/$name" ||
    fail "$name differs between the two builds"
  echo "check-reproducible: $name identical, $(stat -c %s "$store/control/$name") bytes"
done
echo "check-reproducible: passed in $((SECONDS - start)) s"
