# The style tools as targets, run by CI:
#
#   format-check   every C++ file of the tree is as .clang-format makes it
#                  (clang-format --dry-run --Werror; `clang-format -i FILE`
#                  mends one)
#   shellcheck     every shell script is clean under shellcheck (the
#                  tools', the benchmarks', the fuzz runner, CI's and the
#                  package's tests in debian/tests)
#
# clang-tidy, the third, is in clang_tidy.cmake. Both list the files anew at each run, so a file added later is held too.
include_guard(GLOBAL)

find_program(FREIJO_CLANG_FORMAT clang-format)
find_program(FREIJO_SHELLCHECK shellcheck)

set(_freijo_style_dirs calc ui resources tests bench fuzz web)

if(FREIJO_CLANG_FORMAT)
  set(_format_globs)
  foreach(_dir IN LISTS _freijo_style_dirs)
    list(APPEND _format_globs
      "${PROJECT_SOURCE_DIR}/${_dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${_dir}/*.h")
  endforeach()
  add_custom_target(format-check
    COMMAND ${CMAKE_COMMAND} -DTOOL=${FREIJO_CLANG_FORMAT}
            "-DGLOBS=${_format_globs}"
            "-DARGS=--dry-run;--Werror"
            -P ${PROJECT_SOURCE_DIR}/cmake/run_on_files.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "clang-format --dry-run --Werror over the C++ files"
    VERBATIM)
else()
  add_custom_target(format-check
    COMMAND ${CMAKE_COMMAND} -E echo "format-check: clang-format not found (apt-get install clang-format)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

if(FREIJO_SHELLCHECK)
  add_custom_target(shellcheck
    COMMAND ${CMAKE_COMMAND} -DTOOL=${FREIJO_SHELLCHECK}
            "-DGLOBS=${PROJECT_SOURCE_DIR}/tools/*.sh;${PROJECT_SOURCE_DIR}/bench/*.sh;${PROJECT_SOURCE_DIR}/fuzz/*.sh;${PROJECT_SOURCE_DIR}/.ci/run;${PROJECT_SOURCE_DIR}/debian/tests/*"
            "-DEXCLUDE=/debian/tests/control$"
            "-DARGS=-x"
            -P ${PROJECT_SOURCE_DIR}/cmake/run_on_files.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "shellcheck over the shell scripts"
    VERBATIM)
else()
  add_custom_target(shellcheck
    COMMAND ${CMAKE_COMMAND} -E echo "shellcheck: not found (apt-get install shellcheck)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
