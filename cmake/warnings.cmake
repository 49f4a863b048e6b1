# The warning set of the tree's own code, carried by the interface target
# freijo_warnings that each of our targets links privately; FREIJO_WERROR
# makes any warning fail the build (what CI turns on, e.g. with the
# dev-werror preset or -DFREIJO_WERROR=ON).
#
# On a target rather than the folder, so that code that is not ours built in
# the tree (GoogleTest from its sources, in a cross build) keeps its own
# flags. Headers of Qt, GoogleTest and Google Benchmark come in as system
# includes (CMake marks imported targets' include folders so), which keeps
# their own warnings out.
include_guard(GLOBAL)

option(FREIJO_WERROR "Treat compiler warnings as errors" OFF)

add_library(freijo_warnings INTERFACE)
target_compile_options(freijo_warnings INTERFACE
  -Wall
  -Wextra
  -Wpedantic
  -Wconversion
  -Wsign-conversion
  -Wshadow
  -Wcast-qual
  -Wformat=2
  -Wundef
  $<$<BOOL:${FREIJO_WERROR}>:-Werror>)
