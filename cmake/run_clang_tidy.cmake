# cmake -DRUN=run-clang-tidy -DTIDY=clang-tidy -DBUILD=DIR -DSOURCE=DIR
#       -DDIRS=calc;ui;... -DJOBS=N -P run_clang_tidy.cmake
# Checks first that every .cpp below the source folders DIRS has a command in
# DIR's compile_commands.json (a source a configuration leaves out, for want
# of a package, would go unchecked), then runs clang-tidy over them in
# parallel and says how long it took; fails on any finding.
cmake_minimum_required(VERSION 3.25)
file(READ "${BUILD}/compile_commands.json" _database)
string(JSON _count LENGTH "${_database}")
set(_known)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  string(JSON _file GET "${_database}" ${_i} file)
  list(APPEND _known "${_file}")
endforeach()

set(_missing)
foreach(_dir IN LISTS DIRS)
  file(GLOB_RECURSE _sources LIST_DIRECTORIES false "${SOURCE}/${_dir}/*.cpp")
  foreach(_source IN LISTS _sources)
    if(NOT _source IN_LIST _known)
      list(APPEND _missing "${_source}")
    endif()
  endforeach()
endforeach()
if(_missing)
  list(JOIN _missing "\n  " _list)
  message(FATAL_ERROR "clang-tidy: no compile command for\n  ${_list}\n"
    "(configure with the UI, the tests and the benchmarks on, and their packages installed)")
endif()

string(REGEX REPLACE "([][.*+?^$()|\\\\{}])" "\\\\\\1" _source_re "${SOURCE}")
list(JOIN DIRS "|" _dirs_re)
set(_tree_re "^${_source_re}/(${_dirs_re})/")
string(TIMESTAMP _start "%s")
execute_process(
  COMMAND ${RUN} -clang-tidy-binary ${TIDY} -p ${BUILD} -j ${JOBS} -quiet
          "-header-filter=${_tree_re}" "${_tree_re}.*\\.cpp$"
  RESULT_VARIABLE _status)
string(TIMESTAMP _end "%s")
math(EXPR _seconds "${_end} - ${_start}")
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "clang-tidy found faults above (${_seconds} s, ${JOBS} jobs)")
endif()
message(STATUS "clang-tidy: clean, ${_seconds} s with ${JOBS} jobs")
