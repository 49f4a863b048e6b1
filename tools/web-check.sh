#!/usr/bin/env bash
# Builds the web edition and checks it:
#   1. the site, with tools/build-web.sh;
#   2. the page's shell rules and the error box's message view under
#      Node.js's test runner, and the page's head (its description, its
#      policy's pins of its style elements: tests/web/page_head_test.py);
#   3. the number core through the page's own module under Node.js, against
#      the exact model (tests/web/check_core_module.py);
#   4. the page in each browser engine of WEB_ENGINES (default: chromium
#      firefox webkit), in pt-BR and en-US, with an axe-core audit, the
#      touch layout on phones' screens and the offline reload (the tests
#      tests/web/test_*.py under pytest, their fixtures in
#      tests/web/conftest.py, the engines in tests/web/browser_engines.py);
#   5. the page heard through Orca in Firefox ESR on a headless desktop
#      (tests/e2e/screen_reader_page_check.py).
#
#   tools/web-check.sh [--no-browser] [SITE]
#
# SITE (default build/web-site) is where the site is built. --no-browser
# stops after step 3 (no browser needed). Installs what it needs first
# (package sets `web-node` or `web-check` of tools/packages.sh; axe-core from
# npm, at the version tests/web/package-lock.json pins, into
# tests/web/node_modules).
set -euo pipefail
cd "$(dirname "$0")/.."

browser=1
if [[ ${1:-} == --no-browser ]]; then
  browser=0
  shift
fi
site=${1:-build/web-site}

source tools/packages.sh
if ((browser)); then
  freijo_install_packages web-check screen-reader
  # WebKitGTK's languages come from the locale, which must exist.
  freijo_generate_locales
else
  freijo_install_packages web-node
fi

step_start=$SECONDS
step() {
  echo "   ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
  echo "== web: $*"
}

step "build the site"
tools/build-web.sh "$site"

step "the page's shell rules and message view under Node.js ($(node --version))"
node --test tests/web/shell.test.mjs tests/web/message_view.test.mjs

step "the page's head: its description and its policy's pins"
/usr/bin/python3 tests/web/page_head_test.py "$site"

step "the number core through the page's module under Node.js, against the exact model"
# Debian's own python3 (python3-selenium is installed for it), whatever
# else PATH holds.
python=/usr/bin/python3
"$python" tests/web/check_core_module.py "$site"

if ((browser)); then
  step "axe-core from npm"
  if [[ ! -f tests/web/node_modules/axe-core/axe.min.js ||
    tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  fi

  for engine in ${WEB_ENGINES:-chromium firefox webkit}; do
    case $engine in
      chromium) version=$(chromium --version 2>/dev/null | head -n 1) ;;
      firefox) version=$(firefox-esr --version 2>/dev/null | head -n 1) ;;
      webkit) version="WebKitGTK $(dpkg-query -W -f='${Version}' webkit2gtk-driver 2>/dev/null)" ;;
      *) version=unknown ;;
    esac
    step "the page in $engine ($version)"
    # pytest's status 5 (no test collected) fails as any other would.
    timeout 900 "$python" -m pytest -v tests/web --engine="$engine" --site="$site" \
      --layout-dump="${LAYOUT_DUMP_BUILD_DIR:-build/layout-dump}/ui/dump/layout_dump" \
      --axe=tests/web/node_modules/axe-core/axe.min.js
  done

  step "the page heard through Orca in Firefox ESR"
  timeout 300 "$python" tests/e2e/screen_reader_page_check.py "$site"
fi
step "web edition checks passed"
