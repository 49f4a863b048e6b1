# Cross build for one Debian architecture with Debian's cross compiler
# (g++-<triplet>), the programs built run under qemu-user, which ctest and
# gtest_discover_tests call through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -B build/cross-armhf --toolchain cmake/cross-toolchain.cmake \
#         -DFREIJO_CROSS_ARCH=armhf
#
# FREIJO_CROSS_ARCH is Debian's name of the architecture (arm64, armhf,
# i386, ppc64el, riscv64, s390x, amd64); dpkg-architecture gives its GNU
# triplet, processor and multiarch folder.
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

# try_compile projects read this file again; they get the architecture only
# if it is named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FREIJO_CROSS_ARCH
     FREIJO_CROSS_MULTIARCH)

if(NOT FREIJO_CROSS_ARCH)
  message(FATAL_ERROR "cross-toolchain.cmake: set FREIJO_CROSS_ARCH "
                      "(e.g. -DFREIJO_CROSS_ARCH=armhf)")
endif()

# dpkg-architecture warns that the C compiler it finds is the build
# machine's; the cross compiler is named below from the triplet.
execute_process(COMMAND dpkg-architecture -a ${FREIJO_CROSS_ARCH}
                OUTPUT_VARIABLE _deb RESULT_VARIABLE _status ERROR_QUIET)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cross-toolchain.cmake: dpkg-architecture (dpkg-dev) "
                      "knows no architecture '${FREIJO_CROSS_ARCH}'")
endif()
foreach(_var HOST_GNU_TYPE HOST_GNU_CPU HOST_MULTIARCH BUILD_MULTIARCH)
  string(REGEX MATCH "DEB_${_var}=([^\n]*)" _ "${_deb}")
  set(_${_var} ${CMAKE_MATCH_1})
endforeach()
set(FREIJO_CROSS_TRIPLET ${_HOST_GNU_TYPE})

# qemu-user names its programs after the GNU processor, except i386 for
# every i?86 and ppc for powerpc.
string(REGEX REPLACE "^i[3-6]86$" "i386" _qemu_cpu ${_HOST_GNU_CPU})
string(REGEX REPLACE "^powerpc" "ppc" _qemu_cpu ${_qemu_cpu})
find_program(FREIJO_CROSS_QEMU qemu-${_qemu_cpu} NO_CMAKE_FIND_ROOT_PATH)
if(NOT FREIJO_CROSS_QEMU)
  message(FATAL_ERROR "cross-toolchain.cmake: qemu-${_qemu_cpu} is missing (qemu-user)")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${_HOST_GNU_CPU})
set(CMAKE_C_COMPILER ${FREIJO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FREIJO_CROSS_TRIPLET}-g++)

# Host programs (python3 for the exact-model check) come from the build
# machine, everything else from the target's libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(FREIJO_CROSS_MULTIARCH)
  set(CMAKE_LIBRARY_ARCHITECTURE ${_HOST_MULTIARCH})
  set(CMAKE_FIND_ROOT_PATH /)
  set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt tools are")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${_BUILD_MULTIARCH}/cmake
      CACHE PATH "The build machine's Qt CMake packages")
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_HOST_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
  # The target's loader is installed where the program asks for it
  # (libc6:<arch>), so qemu needs no other root.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FREIJO_CROSS_QEMU})
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${FREIJO_CROSS_TRIPLET})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FREIJO_CROSS_QEMU} -L /usr/${FREIJO_CROSS_TRIPLET})
endif()
