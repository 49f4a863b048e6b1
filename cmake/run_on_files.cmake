# cmake -DTOOL=PROGRAM -DGLOBS=PATTERN;... -DARGS=ARG;... [-DEXCLUDE=REGEX]
#       -P run_on_files.cmake
# Runs PROGRAM ARGS... over every file the patterns match (recursively below
# each pattern's folder) but those whose path matches EXCLUDE, in one call;
# fails if it fails or nothing matches.
set(_files)
foreach(_glob IN LISTS GLOBS)
  file(GLOB_RECURSE _found LIST_DIRECTORIES false "${_glob}")
  list(APPEND _files ${_found})
endforeach()
list(REMOVE_DUPLICATES _files)
if(EXCLUDE)
  list(FILTER _files EXCLUDE REGEX "${EXCLUDE}")
endif()
list(SORT _files)
list(LENGTH _files _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "no files match ${GLOBS}")
endif()
execute_process(COMMAND ${TOOL} ${ARGS} ${_files} RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${TOOL} found faults in the files above (${_count} files checked)")
endif()
message(STATUS "${TOOL}: ${_count} files clean")
