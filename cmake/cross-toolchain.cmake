# Cross build for one Debian architecture with Debian's cross compiler
# (g++-<triplet>), the programs built run under qemu-user, which ctest and
# gtest_discover_tests call through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -B build/cross-armhf --toolchain cmake/cross-toolchain.cmake \
#         -DFREIJO_CROSS_TRIPLET=arm-linux-gnueabihf
#
# FREIJO_CROSS_TRIPLET is the compiler's GNU triplet: aarch64-linux-gnu,
# arm-linux-gnueabihf, i686-linux-gnu, powerpc64le-linux-gnu,
# riscv64-linux-gnu, s390x-linux-gnu or x86_64-linux-gnu.
#
# Two layouts of the target's libraries:
#   - FREIJO_CROSS_MULTIARCH OFF (the default): the C and C++ libraries of
#     the cross toolchain alone, under /usr/<triplet> (libc6-dev-<arch>-cross,
#     which the compiler brings); enough for the number core and its tests;
#   - FREIJO_CROSS_MULTIARCH ON: Debian's multiarch packages of the target
#     installed on this very system (dpkg --add-architecture; Qt's
#     qt6-base-dev:<arch>), in /usr/lib/<multiarch tuple>, beside the build
#     machine's own, with the build machine's Qt tools (moc, rcc, uic) found
#     through QT_HOST_PATH; what the whole program needs.

# try_compile projects read this file again; they get the triplet only if
# it is named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FREIJO_CROSS_TRIPLET
     FREIJO_CROSS_MULTIARCH)

if(NOT FREIJO_CROSS_TRIPLET)
  message(FATAL_ERROR "cross-toolchain.cmake: set FREIJO_CROSS_TRIPLET "
                      "(e.g. -DFREIJO_CROSS_TRIPLET=arm-linux-gnueabihf)")
endif()

# Processor as CMake names it, qemu-user's program for it, and the folder of
# Debian's multiarch libraries (the triplet, except on i386).
set(_tuple ${FREIJO_CROSS_TRIPLET})
if(FREIJO_CROSS_TRIPLET STREQUAL "aarch64-linux-gnu")
  set(_processor aarch64)
  set(_qemu qemu-aarch64)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "arm-linux-gnueabihf")
  set(_processor armv7l)
  set(_qemu qemu-arm)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "i686-linux-gnu")
  set(_processor i686)
  set(_qemu qemu-i386)
  set(_tuple i386-linux-gnu)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "powerpc64le-linux-gnu")
  set(_processor ppc64le)
  set(_qemu qemu-ppc64le)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "riscv64-linux-gnu")
  set(_processor riscv64)
  set(_qemu qemu-riscv64)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "s390x-linux-gnu")
  set(_processor s390x)
  set(_qemu qemu-s390x)
elseif(FREIJO_CROSS_TRIPLET STREQUAL "x86_64-linux-gnu")
  set(_processor x86_64)
  set(_qemu qemu-x86_64)
else()
  message(FATAL_ERROR "cross-toolchain.cmake: unknown triplet '${FREIJO_CROSS_TRIPLET}'")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${_processor})
set(CMAKE_C_COMPILER ${FREIJO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FREIJO_CROSS_TRIPLET}-g++)

# Host programs (python3 for the exact-model check) come from the build
# machine, everything else from the target's libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(FREIJO_CROSS_MULTIARCH)
  set(CMAKE_LIBRARY_ARCHITECTURE ${_tuple})
  set(CMAKE_FIND_ROOT_PATH /)
  set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt tools are")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake
      CACHE PATH "The build machine's Qt CMake packages")
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_tuple}/pkgconfig:/usr/share/pkgconfig)
  # The target's loader is installed where the program asks for it
  # (libc6:<arch>), so qemu needs no other root.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_qemu})
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${FREIJO_CROSS_TRIPLET})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_qemu} -L /usr/${FREIJO_CROSS_TRIPLET})
endif()
