# The number core for WebAssembly (wasm32-wasi), with Debian's own clang,
# lld, llvm, wasi-libc and libc++ for wasm32 (packages clang, lld, llvm,
# wasi-libc, libc++-dev-wasm32, libc++abi-dev-wasm32,
# libclang-rt-dev-wasm32).
#
#   cmake -S . -B build/wasm \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi-toolchain.cmake \
#     -DFREIJO_BUILD_UI=OFF -DFREIJO_BUILD_TESTS=OFF -DFREIJO_BUILD_BENCH=OFF \
#     -DFREIJO_BUILD_WEB=ON
#
# Debian installs wasi-libc as a multiarch-style sysroot in /usr (headers in
# /usr/include/wasm32-wasi, libraries in /usr/lib/wasm32-wasi), which its
# clang finds by itself for the wasm32-wasi target: no --sysroot is given.
# CMake before 3.31 has no platform file of its own for WASI; "Generic"
# (static libraries and executables, no shared libraries) is what it is.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(FREIJO_WASM_TRIPLE wasm32-wasi CACHE STRING "The WebAssembly target triple")
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${FREIJO_WASM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${FREIJO_WASM_TRIPLE})
# LLVM's archiver (package llvm): binutils' ar, which CMake takes where it
# finds no other, writes no symbol index for WebAssembly objects, and
# wasm-ld then refuses the library.
find_program(CMAKE_AR NAMES llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib REQUIRED)

# The page's module has no use for exceptions: the core's non-throwing path
# reports every error as a value.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# Built MinSizeRel at clang's smallest, optimised across files at the link
# (tools/build-web.sh): the module is fetched on every first visit and runs
# one calculation a press, so its bytes count and its speed does not
# (Debian 13's clang 19 writes 47 kB at -O3, 42 kB so). The arithmetic is
# in integers: the results are the same bits at any level. Set in the cache
# before CMake's own defaults for clang, which would put -Os after these.
set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -flto -DNDEBUG" CACHE STRING
  "Flags of a MinSizeRel build of the WebAssembly module")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -flto -DNDEBUG" CACHE STRING
  "Flags of a MinSizeRel build of the WebAssembly module")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL "-Oz -flto" CACHE STRING
  "Link flags of a MinSizeRel build of the WebAssembly module")

# A test program cannot be run here; a static library is enough to see
# that the compiler works.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Debian's hardening flags are for ELF programs (stack protector, fortified
# libc, relro); a WebAssembly module is kept apart by the engine that runs
# it, and wasm-ld takes none of those flags.
set(FREIJO_HARDENING OFF CACHE BOOL "Build with Debian's hardening flags" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
