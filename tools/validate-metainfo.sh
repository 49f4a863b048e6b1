#!/usr/bin/env bash
# An AppStream record held to every hint of this release's appstreamcli:
# offline, pedantic, and failing on any issue above a pedantic hint.
#
#   tools/validate-metainfo.sh [--plain] FILE
#
# --plain: appstreamcli's own default level (errors and warnings), for the
# record as written, in AppStream 1.0's form, which Debian 12's 0.16 holds
# to its own older tags at the pedantic level.
#
# The program has no web page yet, and the record names none rather than a
# made-up one; AppStream 1.0 warns of the missing homepage, which is shown
# here as a pedantic hint (0.16 does not know the tag).
set -euo pipefail
level=(--strict --pedantic)
if [[ ${1:-} == --plain ]]; then
  level=()
  shift
fi
(($# == 1)) || { echo "usage: $0 [--plain] FILE" >&2; exit 2; }
command -v appstreamcli >/dev/null || { echo "validate-metainfo: appstreamcli is missing" >&2; exit 1; }
override=()
if ! appstreamcli --version | grep -q 'AppStream version: 0\.'; then
  override=(--override=url-homepage-missing=pedantic)
fi
timeout 60 appstreamcli validate "${level[@]}" --no-net "${override[@]}" "$1"
