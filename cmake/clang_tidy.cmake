# The target clang-tidy: every C++ source of the tree checked against the
# top-level .clang-tidy, in parallel (run-clang-tidy), through this build's
# compile_commands.json (cmake/run_clang_tidy.cmake). Run by CI beside
# format-check and shellcheck; any finding fails the target, and so does a
# source of the tree that has no compile command.
#
#   cmake -S . -B build/tidy && cmake --build build/tidy --target clang-tidy
#   FREIJO_TIDY_JOBS=N   parallel clang-tidy runs (default: the processors)
#
# A tree configured with the UI, the tests and the benchmarks covers every
# source but two groups that a native build does not compile: the web
# edition's exports (built for wasm32 only) and the fuzz targets (clang with
# libFuzzer only). Both get a compile-only target here, never built, so that
# their commands are in the database too. Moc's output is generated before
# the run (the tests include theirs), and sources in the build tree (moc's,
# the resource compiler's) are not checked.
#
# Included at the end of the top-level CMakeLists.txt, once every target is
# known.
include_guard(GLOBAL)

find_program(FREIJO_RUN_CLANG_TIDY
  NAMES run-clang-tidy run-clang-tidy-19 run-clang-tidy-14)
find_program(FREIJO_CLANG_TIDY
  NAMES clang-tidy clang-tidy-19 clang-tidy-14)
set(FREIJO_TIDY_JOBS 0 CACHE STRING
  "Parallel clang-tidy runs of the clang-tidy target (0: one per processor)")

if(NOT FREIJO_RUN_CLANG_TIDY OR NOT FREIJO_CLANG_TIDY)
  add_custom_target(clang-tidy
    COMMAND ${CMAKE_COMMAND} -E echo "clang-tidy: clang-tidy or run-clang-tidy not found (apt-get install clang-tidy)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

# Compile-only stand-ins for what only other toolchains build.
if(NOT FREIJO_BUILD_WEB)
  add_library(freijo_tidy_web OBJECT EXCLUDE_FROM_ALL
    ${PROJECT_SOURCE_DIR}/web/core_exports.cpp)
  target_link_libraries(freijo_tidy_web PRIVATE freijo::calc_core
    freijo_warnings)
  # export_name is a WebAssembly attribute; elsewhere clang only says so.
  target_compile_options(freijo_tidy_web PRIVATE -Wno-attributes)
endif()
if(NOT FREIJO_BUILD_FUZZ)
  file(GLOB _freijo_fuzz_sources ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  add_library(freijo_tidy_fuzz OBJECT EXCLUDE_FROM_ALL ${_freijo_fuzz_sources})
  target_link_libraries(freijo_tidy_fuzz PRIVATE freijo::calc freijo_warnings)
endif()

# Jobs: the processors, unless asked otherwise.
set(_freijo_tidy_jobs ${FREIJO_TIDY_JOBS})
if(_freijo_tidy_jobs EQUAL 0)
  cmake_host_system_information(RESULT _freijo_tidy_jobs
    QUERY NUMBER_OF_LOGICAL_CORES)
endif()
add_custom_target(clang-tidy
  COMMAND ${CMAKE_COMMAND} -DRUN=${FREIJO_RUN_CLANG_TIDY}
          -DTIDY=${FREIJO_CLANG_TIDY} -DBUILD=${CMAKE_BINARY_DIR}
          -DSOURCE=${PROJECT_SOURCE_DIR}
          "-DDIRS=calc;ui;resources;tests;bench;fuzz;web"
          -DJOBS=${_freijo_tidy_jobs}
          -P ${PROJECT_SOURCE_DIR}/cmake/run_clang_tidy.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "clang-tidy over the C++ files"
  VERBATIM)

# Moc's output first: sources include the .moc files it writes.
function(_freijo_tidy_after_moc dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_automoc ${_target} AUTOMOC)
    if(_automoc)
      add_dependencies(clang-tidy ${_target}_autogen)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    _freijo_tidy_after_moc(${_subdir})
  endforeach()
endfunction()
_freijo_tidy_after_moc(${PROJECT_SOURCE_DIR})
