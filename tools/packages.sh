# shellcheck shell=bash
# The Debian packages the project's scripts need, in one place; sourced, not
# run. Debian 12 (bookworm) and Debian 13 (trixie) are supported.
#
#   source tools/packages.sh
#   freijo_install_packages run          # what tools/run-freijo.sh needs
#   freijo_install_packages deb          # what tools/build-deb.sh needs
#   freijo_install_build_depends DIR     # and the Build-Depends of DIR/debian
#   freijo_install_packages reproducible # tools/check-reproducible.sh
#   freijo_install_packages debian-package  # tools/debian-package-check.sh
#   freijo_install_packages core         # build, unit tests, window, .deb
#   freijo_install_packages core analysis
#   freijo_install_packages cross        # the number core on every architecture
#   freijo_install_packages program-armhf  # the whole program for armhf
#   freijo_install_packages screen-reader  # the program heard through Orca
#   freijo_install_packages style        # clang-format, shellcheck, clang-tidy
#   freijo_install_packages web          # what tools/build-web.sh needs
#   freijo_install_packages web-node     # and tools/web-check.sh --no-browser
#   freijo_install_packages web-check    # and tools/web-check.sh
#   freijo_install_packages web-bench    # and bench/web_start.py
#   freijo_generate_locales              # the locales the tests switch to
#
# Names are release-neutral wherever Debian has such a name: `clang`, `llvm`
# and `libclang-rt-dev` follow each release's default LLVM (14 on Debian 12,
# 19 on Debian 13), so nothing here names a compiler version.
#
# Recommended packages are not installed: every package a script uses is
# named below, and a fresh minimal root shows when one is missing.

# Prints the codename of the running release (bookworm, trixie, ...).
freijo_release() {
  (. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
}

# shellcheck source=tools/architecture.sh
source "$(dirname "${BASH_SOURCE[0]}")/architecture.sh"

# Prints the font packages the program depends on, one a line, as
# debian/control names them (the Depends of the binary package freijo).
freijo_font_packages() {
  local control fonts
  control=$(dirname "${BASH_SOURCE[0]}")/../debian/control
  fonts=$(awk '/^#/ { next }
    /^[^ \t]/ { field = $1; if (field == "Package:") package = $2 }
    package == "freijo" && field == "Depends:" {
      for (i = 1; i <= NF; i++)
        if ($i ~ /^fonts-/) { sub(/,$/, "", $i); print $i }
    }' "$control") || return
  if [[ -z $fonts ]]; then
    echo "packages.sh: no fonts- package in the Depends of freijo in $control" >&2
    return 1
  fi
  echo "$fonts"
}

# Prints the packages of the named sets, one a line.
freijo_packages() {
  local set
  for set in "$@"; do
    case $set in
      run)
        # Build the program and show its window on a desktop (X or Wayland).
        # The layout's faces: Liberation keeps Times New Roman's metrics,
        # DejaVu Sans stands in for MS Sans Serif.
        # Qt's own texts (the edit menu, the boxes' buttons) in the user's
        # language. libjpeg (libjpeg-turbo) decodes the window's picture;
        # fontconfig's own interface reads the fonts' configuration ahead.
        printf '%s\n' cmake g++ make qt6-base-dev libjpeg-dev libfontconfig-dev qt6-wayland \
          qt6-translations-l10n
        freijo_font_packages || return ;;
      deb)
        # tools/build-deb.sh: Debian's tools to build the source package in
        # debian/ (whose Build-Depends it then installs with apt-get
        # build-dep).
        printf '%s\n' dpkg-dev debhelper ;;
      reproducible)
        # tools/check-reproducible.sh: Debian's reprotest, with what its
        # variations of the clock (faketime) and of the order of a
        # folder's entries (disorderfs) run on, and diffoscope to show
        # where two builds differ.
        freijo_packages deb
        printf '%s\n' git reprotest faketime disorderfs diffoscope-minimal ;;
      debian-package)
        # tools/debian-package-check.sh, in a fresh root: building the source
        # package (the rest comes from its Build-Depends), lintian on the
        # .changes and Debian's test runner for debian/tests.
        printf '%s\n' dpkg-dev lintian autopkgtest ;;
      build)
        # What configuring and building the whole tree with its tests and
        # benchmarks needs.
        printf '%s\n' cmake g++ make pkg-config python3 \
          libgtest-dev libgmock-dev libbenchmark-dev libxcb-xtest0-dev \
          qt6-base-dev qt6-base-dev-tools libgl-dev libjpeg-dev libfontconfig-dev ;;
      core)
        # The whole tree with its tests and benchmarks.
        freijo_packages build
        # What the tests read and show: the locales they switch between and
        # the layout's faces.
        printf '%s\n' locales fontconfig qt6-translations-l10n qt6-wayland
        freijo_font_packages || return
        freijo_packages window
        # The .deb: validators, building, installing and Debian's checks.
        printf '%s\n' desktop-file-utils appstream dpkg-dev file binutils \
          gzip man-db groff-base lintian devscripts apt ;;
      window)
        # The real window under X, driven by the Python checks in tests/e2e
        # under pytest; eu-stack prints where a program stood when a wait
        # for it ran out.
        printf '%s\n' xvfb xauth openbox wmctrl xdotool xclip x11-utils \
          imagemagick procps python3 python3-pytest elfutils ;;
      program-*)
        # The whole program and its tests built for another architecture
        # (program-armhf, program-arm64, ...) against Debian's multiarch
        # packages (after dpkg --add-architecture), with the build machine's
        # Qt tools, and run under an emulator (tools/program-check.sh);
        # dpkg-architecture (dpkg-dev) names the triplet and the processor.
        local arch=${set#program-} triplet
        triplet=$(freijo_arch_query "$arch" DEB_HOST_GNU_TYPE) || return
        printf '%s\n' cmake g++ make pkg-config python3 file dpkg-dev libgtest-dev \
          qt6-base-dev-tools "g++-$triplet" qemu-user \
          "qt6-base-dev:$arch" "libgl-dev:$arch" "libsm-dev:$arch" "libice-dev:$arch" \
          "libjpeg-dev:$arch" "libfontconfig-dev:$arch"
        printf '%s\n' locales fontconfig qt6-translations-l10n
        freijo_font_packages || return
        freijo_packages window ;;
      analysis)
        # Sanitizers, fuzzing and memory checks.
        printf '%s\n' clang llvm libclang-rt-dev valgrind ;;
      desktops)
        # The window as a native Wayland client (a headless weston), the
        # session manager of the log-out check, and GNOME's dark style
        # through Qt's GTK platform theme.
        printf '%s\n' weston libsm-dev libice-dev qt6-gtk-platformtheme ;;
      screen-reader)
        # The real program and the page heard through Orca on a headless
        # desktop (tests/e2e/screen_reader_check.py): the D-Bus session
        # (dbus-daemon, and dbus-send to wait for its names) with the AT-SPI bus and registry (at-spi2-core),
        # speech-dispatcher speaking with espeak-ng into libao's null
        # driver (libao4 holds it), and the window set's X server, window
        # manager and xdotool.
        printf '%s\n' orca speech-dispatcher speech-dispatcher-espeak-ng \
          espeak-ng libao4 dbus-daemon dbus-bin at-spi2-core locales
        freijo_packages window ;;
      style)
        # The style tools CI holds the tree to: the cmake targets
        # format-check, shellcheck and clang-tidy. clang-tidy reads the compile commands
        # of the whole tree, so the tree's build dependencies come too, with
        # what its optional parts build from: libFuzzer's header
        # (libclang-rt-dev) and the session manager's libSM and libICE.
        printf '%s\n' clang-format shellcheck clang-tidy libclang-rt-dev \
          libsm-dev libice-dev
        freijo_packages build ;;
      web)
        # tools/build-web.sh: the number core for WebAssembly with Debian's
        # clang, lld, LLVM's archiver, wasi-libc and libc++ for wasm32
        # (which brings its libc++abi), the layout reader's dump the page is made from
        # (ui/layout_dump: the system's compiler, Qt Core and Qt Gui), the
        # faces served with it, the files fontconfig's fc-match gives the
        # desktop, cut and written as WOFF2 with fonttools and brotli, the
        # picture's pixels as djpeg decodes them, written as a PNG with
        # Pillow, and binaryen's optimizer for the WebAssembly module.
        printf '%s\n' cmake make clang lld llvm wasi-libc libc++-dev-wasm32 \
          libclang-rt-dev-wasm32 python3 g++ qt6-base-dev fontconfig base-files \
          python3-fonttools python3-brotli libjpeg-turbo-progs python3-pil binaryen
        freijo_font_packages || return ;;
      web-node)
        # tools/web-check.sh --no-browser: the site, and its module under
        # Node.js.
        freijo_packages web
        printf '%s\n' nodejs ;;
      web-check)
        # tools/web-check.sh: the same, the site in each browser engine
        # driven through selenium under pytest: headless Chromium through
        # chromedriver, Firefox ESR over WebDriver BiDi (python3-websocket),
        # WebKitGTK's MiniBrowser through WebKitWebDriver on Xvfb
        # (webkit2gtk-driver: on Debian 13 a transitional name for
        # webkitgtk-webdriver), which takes its languages from the locale:
        # the test locales generated (locales); axe-core from npm.
        freijo_packages web-node
        printf '%s\n' chromium chromium-driver python3-selenium python3-pytest \
          firefox-esr python3-websocket webkit2gtk-driver xvfb ca-certificates locales
        # Debian's nodejs leaves npm to a package of its own; a Node.js
        # installed from elsewhere brings its npm along, and its package
        # then conflicts with Debian's npm.
        command -v npm >/dev/null || printf '%s\n' npm ;;
      web-bench)
        # bench/web_start.py: Lighthouse from npm (bench/lighthouse) on
        # Debian's chromium and Node.js, the site served by the browser
        # tests' server.
        freijo_packages web-check ;;
      cross)
        # The number core built for every other release architecture with
        # Debian's cross compilers and run under qemu-user
        # (tools/cross-check.sh).
        # The compilers by their triplets, which dpkg-architecture gives
        # (crossbuild-essential-* would do, but Debian 12 has none for
        # riscv64).
        printf '%s\n' cmake g++ make python3 file dpkg-dev libgtest-dev qemu-user locales
        local other triplet
        for other in "${freijo_architectures[@]}"; do
          [[ $other != "$(dpkg --print-architecture)" ]] || continue
          triplet=$(freijo_arch_query "$other" DEB_HOST_GNU_TYPE) || return
          printf 'g++-%s\n' "$triplet"
        done ;;
      *)
        echo "packages.sh: unknown package set '$set'" >&2
        return 2 ;;
    esac
  done
}

# Reads apt's APT::Status-Fd lines ("dlstatus:" and "pmstatus:", then the
# package, a percentage and a message) and prints one line for each further
# tenth of each phase.
_freijo_apt_progress() {
  local kind _package percent message step last_step="" tenth last_tenth=-1
  local start=$SECONDS
  while IFS=: read -r kind _package percent message; do
    case $kind in
      dlstatus) step=downloading ;;
      pmstatus) step=installing ;;
      *) continue ;;
    esac
    percent=${percent%%.*}
    tenth=$((percent / 10))
    if [[ $step != "$last_step" ]] || ((tenth > last_tenth)); then
      printf '   %-11s %3d%%  %s  (%ds)\n' "$step" "$percent" "$message" $((SECONDS - start))
      last_step=$step
      last_tenth=$tenth
    fi
  done
}

# Installs whatever of the named sets is missing, as root or through sudo.
# apt's own output goes to a log; its progress is printed as it goes, so a
# long install does not look like a hang.
freijo_install_packages() {
  local release wanted missing=() p as_root=() log status
  release=$(freijo_release)
  # The cross compilers' names come from dpkg-architecture (dpkg-dev),
  # which a minimal system does not have yet.
  if [[ " $* " == *" cross "* || " $* " == *" program-"* ]] &&
    ! command -v dpkg-architecture >/dev/null; then
    freijo_install_packages deb || return
  fi
  case $release in
    bookworm | trixie) ;;
    *) echo "packages.sh: Debian 12 or 13 expected, this is '$release'; trying anyway" >&2 ;;
  esac
  wanted=$(freijo_packages "$@") || return
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$p")
  done
  ((${#missing[@]})) || return 0

  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      echo "packages.sh: missing ${missing[*]}; run as root or install sudo" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  log=$(mktemp "${TMPDIR:-/tmp}/freijo-apt.XXXXXX")
  echo "== installing on $release (${#missing[@]} packages): ${missing[*]}"
  echo "   apt-get update"
  # Another apt or dpkg at work on the machine is waited for, and a fetch
  # that fails on the way is tried again, rather than the run failed.
  local apt_options=(-o DPkg::Lock::Timeout=900 -o Acquire::Retries=3)
  if ! "${as_root[@]}" apt-get "${apt_options[@]}" update -q >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  # APT::Status-Fd reports "dlstatus:" and "pmstatus:" lines with a
  # percentage; one line is printed for each further tenth.
  # apt's status goes through a file: a failing pipeline would end a
  # caller that has errexit on before apt's own words are shown.
  { status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get "${apt_options[@]}" install -y -q --no-install-recommends \
      -o APT::Status-Fd=3 "${missing[@]}" 3>&1 1>>"$log" 2>&1 || status=$?
    echo "$status" >"$log.status"; } | _freijo_apt_progress
  status=$(<"$log.status")
  rm -f "$log.status"
  if ((status)); then
    tail -n 40 "$log" >&2
    echo "packages.sh: apt-get install failed (status $status)" >&2
  else
    echo "   installed"
  fi
  rm -f "$log"
  return "$status"
}

# Installs the Build-Depends of the source package in DIR (DIR/debian/control)
# that are missing, as root or through sudo.
freijo_install_build_depends() {
  (cd "$1" && dpkg-checkbuilddeps >/dev/null 2>&1) && return 0
  local as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  echo "== apt-get build-dep (the Build-Depends in $1/debian/control)"
  (cd "$1" && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get build-dep -y -q --no-install-recommends ./ >/dev/null)
}

# The locales the tests switch between: Brazilian (comma), US (full stop),
# French (a three-byte thousands separator) and Pashto (two-byte
# separators). Generates whichever is missing.
freijo_test_locales=(pt_BR.UTF-8 en_US.UTF-8 fr_FR.UTF-8 ps_AF.UTF-8)
freijo_generate_locales() {
  local l norm need_gen=0 as_root=()
  local locales=("${freijo_test_locales[@]}")
  for l in "${locales[@]}"; do
    norm=${l/UTF-8/utf8}
    locale -a 2>/dev/null | grep -qx "$norm" || need_gen=1
  done
  ((need_gen)) || return 0
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  echo "== generating locales"
  for l in "${locales[@]}"; do
    "${as_root[@]}" sed -i -E "s/^# *(${l//./\\.} UTF-8)/\\1/" /etc/locale.gen
    grep -qE "^${l//./\\.} UTF-8" /etc/locale.gen ||
      echo "$l UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${as_root[@]}" locale-gen >/dev/null
}
