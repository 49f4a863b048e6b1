#!/usr/bin/env bash
# Builds the web edition as a static site in OUTDIR, index.html at its root,
# for any static host (python3 -m http.server included).
#
#   tools/build-web.sh OUTDIR
#
# The number core is compiled to WebAssembly with Debian's clang for
# wasm32-wasi, lld, wasi-libc and libc++ for wasm32 (the package set `web`
# of tools/packages.sh, installed first where missing); the page is made
# from the window's layout (web/render_page.py), with the faces fontconfig
# gives the desktop cut to what it draws and written as WOFF2 (web/faces.py,
# Debian's fonttools and brotli), and the picture as the PNG of its exact
# pixels (web/exact_png.py, Debian's djpeg and Pillow), and the number core
# made smaller by binaryen's wasm-opt; beside each text file a
# ready-compressed copy (FILE.br, FILE.gz) for a host that serves them.
# OUTDIR must be empty, not
# exist, or hold a site this script built, which it replaces.
# WASM_BUILD_DIR (default build/wasm) keeps the WebAssembly build.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
# OUTDIR is taken from where the script was started.
out=$(realpath -m -- "$1")
cd "$(dirname "$0")/.."

source tools/packages.sh
freijo_install_packages web

if [[ -e $out && ! -d $out ]]; then
  echo "build-web.sh: $out is not a folder" >&2
  exit 1
fi
if [[ -d $out && -n $(ls -A "$out") && ! -f $out/.freijo-site ]]; then
  echo "build-web.sh: $out holds other files; give an empty or new folder" >&2
  exit 1
fi

build=${WASM_BUILD_DIR:-build/wasm}
echo "== the number core for wasm32-wasi ($build)"
cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/wasm32-wasi-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DFREIJO_BUILD_UI=OFF -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF \
  -DFREIJO_BUILD_WEB=ON >/dev/null
cmake --build "$build" --target freijo_core_wasm -j2

dump_build=${LAYOUT_DUMP_BUILD_DIR:-build/layout-dump}
echo "== the layout reader's dump ($dump_build)"
cmake -S . -B "$dump_build" -DCMAKE_BUILD_TYPE=Release \
  -DFREIJO_BUILD_UI=OFF -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF \
  -DFREIJO_BUILD_LAYOUT_DUMP=ON >/dev/null
cmake --build "$dump_build" --target layout_dump -j2

echo "== the site ($out)"
stage=$(mktemp -d "${TMPDIR:-/tmp}/freijo-site.XXXXXX")
facts=$(mktemp "${TMPDIR:-/tmp}/freijo-facts.XXXXXX")
trap 'rm -rf "$stage" "$facts"' EXIT
mkdir -p "$stage/fonts"
"$dump_build/ui/dump/layout_dump" resources/tform1.layout >"$facts"
# Debian's own python3, which has fonttools, whatever else PATH holds. It
# writes freijo-core.js too (its table of outcomes from the dump).
/usr/bin/python3 web/render_page.py "$facts" "$stage"
# The scripts without their comment lines and blank lines, which are a
# third of their bytes (the sources, with them, are in web/; no script
# holds a string over several lines).
without_comments() {
  sed -e '/^[[:space:]]*\/\//d' -e '/^[[:space:]]*$/d' "$@"
}
for script in freijo.js shell.js early.js message_view.js keep_faces.js; do
  without_comments "web/$script" >"$stage/$script"
done
without_comments "$stage/freijo-core.js" >"$stage/freijo-core.js.part"
mv "$stage/freijo-core.js.part" "$stage/freijo-core.js"
# The module made smaller by binaryen's optimizer (13 % fewer bytes), with
# the features clang's wasm32 targets use.
wasm-opt -Oz --enable-sign-ext --enable-mutable-globals --enable-bulk-memory \
  --enable-nontrapping-float-to-int --enable-multivalue --enable-reference-types \
  "$build/web/freijo-core.wasm" -o "$stage/freijo-core.wasm"
/usr/bin/python3 web/exact_png.py resources/rig.jpg "$stage/rig.png"
cp resources/rig@2x.png resources/mainicon.png resources/mainicon@2x.png \
  resources/freijo-256.png "$stage/"

# The faces' packages' copyright files (render_page.py wrote them beside
# the faces) name the GPL version 2 by its path on a Debian system
# (Liberation's licence, DejaVu's Arev additions).
cp /usr/share/common-licenses/GPL-2 "$stage/fonts/GPL-2.txt"

# The service worker keeps every file the page can show for visits without
# a network; the faces' further parts (fetched only for a character beyond
# the first part) are kept once the page has drawn with them
# (web/keep_faces.js), the licence texts once they have been fetched. The page is kept as './', which is how it is asked for. Its
# version is a digest of every file, so each build that
# changes one is a new worker.
files=$(cd "$stage" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$stage" && printf '%s\n' "$files" | xargs sha256sum | sha256sum | cut -c1-16)
kept=$(printf '%s\n' "$files" |
  grep -v -x -e index.html -e '.*\.latin\.woff2' -e '.*\.more\.woff2' -e '.*\.txt')
list=$(printf "'./', "; printf '%s\n' "$kept" | sed "s/.*/'&'/" | paste -sd, - | sed 's/,/, /g')
without_comments web/sw.js | sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" >"$stage/sw.js"
# Ready-compressed copies beside the text files (FILE.br, FILE.gz), for a
# static host that serves a file's copy in an encoding the browser accepts
# (docs/web-edition.md); the faces and pictures are compressed already.
# Written after the worker, whose list and version they are not part of.
/usr/bin/python3 - "$stage" <<'PY'
import gzip
import sys
from pathlib import Path

import brotli

for path in sorted(Path(sys.argv[1]).rglob('*')):
    if path.suffix in ('.html', '.css', '.js', '.wasm', '.webmanifest', '.txt'):
        data = path.read_bytes()
        path.with_name(path.name + '.br').write_bytes(brotli.compress(data, quality=11))
        path.with_name(path.name + '.gz').write_bytes(gzip.compress(data, 9, mtime=0))
PY
touch "$stage/.freijo-site"

if [[ -d $out ]]; then
  find "$out" -mindepth 1 -delete
else
  mkdir -p "$out"
fi
cp -R "$stage/." "$out/"

bytes() { find "$@" -type f ! -name '*.br' ! -name '*.gz' -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }'; }
echo "   site $version: $(bytes "$out") bytes, $(bytes "$out" -path "$out/fonts" -prune -o) without" \
  "the fonts, freijo-core.wasm $(bytes "$out/freijo-core.wasm") bytes, the faces' first parts" \
  "$(bytes "$out/fonts" -name '*.woff2' ! -name '*.latin.woff2' ! -name '*.more.woff2') bytes"
