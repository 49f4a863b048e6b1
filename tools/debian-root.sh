# shellcheck shell=bash
# A minimal Debian root for the project's own checks, made with debootstrap
# from the archive this machine's apt uses; sourced, not run.
#
#   source tools/debian-root.sh
#   debian_root_choose NAME [ROOT]  # ROOT, or a new temporary folder that
#                                 # is removed on exit unless KEEP_ROOT=1
#   debian_root_open SUITE        # make (or reuse) the root, mount /proc
#                                 # /sys /dev /tmp in it; unmounted on exit
#   debian_root_copy_tree REPO    # the tree as committed plus what is
#                                 # changed in it, into ROOT/src (not build/)
#   in_root COMMAND...            # runs as root in ROOT, clean environment
#                                 # with no locale set, as in a container
#   autopkgtest_verdicts LOG      # prints each test's verdict from an
#                                 # autopkgtest log
#
# A root made by debian_root_open is a root for checks, not a system to
# keep: package scripts start no services, and dpkg does not wait for each
# file to reach the disk. Needs root and debootstrap.

debian_root_mounted=()
debian_root_dir=""
debian_root_made=0
debian_root_name=""

# NAME names the check in messages and in the temporary folder's name.
debian_root_choose() {
  debian_root_name=$1
  if [[ -n ${2:-} ]]; then
    mkdir -p "$2"
    debian_root_dir=$(cd "$2" && pwd)
    debian_root_made=0
  else
    debian_root_dir=$(mktemp -d "/var/tmp/freijo-$debian_root_name.XXXXXX")
    debian_root_made=1
  fi
  trap debian_root_close EXIT
}

debian_root_close() {
  local rc=$?
  debian_root_unmount
  if [[ $debian_root_made -eq 1 && ${KEEP_ROOT:-0} != 1 ]]; then
    rm -rf --one-file-system "$debian_root_dir"
  elif [[ ${KEEP_ROOT:-0} == 1 ]]; then
    echo "$debian_root_name: root kept at $debian_root_dir"
  fi
  exit "$rc"
}

debian_root_unmount() {
  local m
  for ((m = ${#debian_root_mounted[@]} - 1; m >= 0; m--)); do
    umount -R "${debian_root_mounted[m]}" 2>/dev/null ||
      umount -lR "${debian_root_mounted[m]}" 2>/dev/null || true
  done
  debian_root_mounted=()
}

# The archive this machine's apt already uses: the first URI of a Debian
# source in deb822 form, or of a one-line `deb` entry.
debian_root_mirror() {
  local sources mirror=""
  for sources in /etc/apt/sources.list.d/*.sources; do
    [[ -f $sources ]] || continue
    mirror=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$sources")
    [[ -n $mirror ]] && break
  done
  if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [[ -n $mirror ]] || return 1
  echo "$mirror"
}

debian_root_open() {
  local suite=$1 mirror
  [[ $EUID -eq 0 ]] || { echo "debian-root: debootstrap and chroot need root" >&2; return 1; }
  if [[ ! -x $debian_root_dir/usr/bin/apt-get ]]; then
    command -v debootstrap >/dev/null || {
      echo "== installing debootstrap"
      apt-get update -q >/dev/null
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null
    }
    mirror=$(debian_root_mirror) ||
      { echo "debian-root: no Debian archive found in this machine's apt sources" >&2; return 1; }
    echo "== debootstrap --variant=minbase $suite (from $mirror)"
    debootstrap --variant=minbase "$suite" "$debian_root_dir" "$mirror" \
      >"$debian_root_dir.debootstrap.log" 2>&1 ||
      { tail -n 30 "$debian_root_dir.debootstrap.log" >&2; echo "debian-root: debootstrap failed" >&2; return 1; }
    rm -f "$debian_root_dir.debootstrap.log"
  fi
  grep -q "^VERSION_CODENAME=$suite\$" "$debian_root_dir/etc/os-release" ||
    { echo "debian-root: $debian_root_dir is not Debian $suite" >&2; return 1; }

  printf '#!/bin/sh\nexit 101\n' >"$debian_root_dir/usr/sbin/policy-rc.d"
  chmod 0755 "$debian_root_dir/usr/sbin/policy-rc.d"
  echo force-unsafe-io >"$debian_root_dir/etc/dpkg/dpkg.cfg.d/unsafe-io"
  cp /etc/resolv.conf "$debian_root_dir/etc/resolv.conf"
  # A Debian 12 minbase root has no /etc/hosts, which an installed system
  # has: without it "localhost" does not resolve (selenium reaches its
  # drivers there).
  [[ -e $debian_root_dir/etc/hosts ]] ||
    printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' \
      >"$debian_root_dir/etc/hosts"

  mount -t proc proc "$debian_root_dir/proc" && debian_root_mounted+=("$debian_root_dir/proc")
  mount -t sysfs sysfs "$debian_root_dir/sys" && debian_root_mounted+=("$debian_root_dir/sys")
  mount --rbind /dev "$debian_root_dir/dev" && mount --make-rslave "$debian_root_dir/dev" &&
    debian_root_mounted+=("$debian_root_dir/dev")
  mount -t tmpfs -o mode=1777 tmpfs "$debian_root_dir/tmp" && debian_root_mounted+=("$debian_root_dir/tmp")
}

# A kept root keeps its build folders, so that a second run builds only what
# changed. The package's time stamps come from the last commit (the root has
# no git): in_root passes it on as SOURCE_DATE_EPOCH.
debian_root_copy_tree() {
  local repo=$1
  echo "== copying the source tree into the root"
  mkdir -p "$debian_root_dir/src"
  find "$debian_root_dir/src" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$debian_root_dir/src" -xf -
  debian_root_sde=$(git -C "$repo" log -1 --format=%ct 2>/dev/null || true)
}

in_root() {
  chroot "$debian_root_dir" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb ${debian_root_sde:+SOURCE_DATE_EPOCH=$debian_root_sde} "$@"
}

# Each test's verdict line (autopkgtest's summary block, where its version
# prints one, repeats them; Debian 12's prints none).
autopkgtest_verdicts() {
  { grep -E '^[A-Za-z0-9.+-]+ +(PASS|FAIL|SKIP|FLAKY)' "$1" || true; } |
    sort -u | sed 's/^/   /'
}
