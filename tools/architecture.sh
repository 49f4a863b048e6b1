# shellcheck shell=bash
# What the checks on other architectures need to know of one, from Debian's
# own tables and the target's own C library; sourced, not run.
#
#   source tools/architecture.sh
#   freijo_arch_query ARCH VARIABLE  # dpkg-architecture's VARIABLE for ARCH
#                                    # (DEB_HOST_GNU_TYPE: the triplet, ...)
#   freijo_elf_kind FILE             # what the ELF header says the file runs
#                                    # on: class, byte order, machine, flags
#   freijo_libc_of TRIPLET           # the C library the cross compiler links
#
# The emulator's name is the toolchain file's (cmake/cross-toolchain.cmake),
# which leaves it in the build's cache as FREIJO_CROSS_QEMU.

# The Debian release architectures the checks cover (the scripts that
# source this use it).
# shellcheck disable=SC2034
freijo_architectures=(amd64 arm64 armhf i386 ppc64el riscv64 s390x)

freijo_arch_query() {
  # dpkg-architecture warns that the C compiler found is not ARCH's; the
  # cross compiler is found by the triplet it prints, so that is expected.
  dpkg-architecture -a "$1" -q"$2" 2>/dev/null ||
    { echo "architecture.sh: dpkg-architecture knows no architecture '$1'" >&2; return 2; }
}

freijo_elf_kind() {
  LC_ALL=C readelf -h "$1" | sed -nE 's/^ *(Class|Data|Machine|Flags): +/\1 /p'
}

freijo_libc_of() {
  "$1-g++" -print-file-name=libc.so.6
}
