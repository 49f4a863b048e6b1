# The warning set every target of the tree is built with, and FREIJO_WERROR
# to make any warning fail the build (what CI turns on, e.g. with the
# dev-werror preset or -DFREIJO_WERROR=ON).
#
# Directory-wide, so a target added later gets the same set without asking.
# Included before any target. Headers of Qt, GoogleTest and Google Benchmark
# come in as system includes (CMake marks imported targets' include folders
# so), which keeps their own warnings out.
include_guard(GLOBAL)

option(FREIJO_WERROR "Treat compiler warnings as errors" OFF)

set(FREIJO_WARNINGS
  -Wall
  -Wextra
  -Wpedantic
  -Wconversion
  -Wsign-conversion
  -Wshadow
  -Wcast-qual
  -Wformat=2
  -Wundef)

add_compile_options(${FREIJO_WARNINGS})
if(FREIJO_WERROR)
  add_compile_options(-Werror)
endif()
