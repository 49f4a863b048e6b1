# Debian's hardening flags for every target of the tree: fortified libc
# calls, the strong stack protector, read-only relocations bound at start
# (relro, now) and a position-independent executable. On by default for
# Release builds, which are what gets installed.
#
# The flags come from dpkg-buildflags with all hardening features asked
# for, so they follow what Debian builds its own packages with; where it is
# missing the same set is used as written below. Whatever it hands out, the
# number core's floating-point contract (-ffp-contract=off, no fast-math)
# must hold, so any flag that would loosen it is refused.
include_guard(GLOBAL)

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(_freijo_hardening_default ON)
else()
  set(_freijo_hardening_default OFF)
endif()
option(FREIJO_HARDENING "Build with Debian's hardening flags"
  ${_freijo_hardening_default})

if(NOT FREIJO_HARDENING)
  return()
endif()

find_program(FREIJO_DPKG_BUILDFLAGS dpkg-buildflags)

function(_freijo_buildflags variable out)
  if(FREIJO_DPKG_BUILDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${FREIJO_DPKG_BUILDFLAGS} --get ${variable}
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE _flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
    endif()
  else()
    set(_fallback_CPPFLAGS "-Wdate-time -D_FORTIFY_SOURCE=2")
    set(_fallback_CXXFLAGS
      "-g -O2 -fstack-protector-strong -Wformat -Werror=format-security")
    set(_fallback_LDFLAGS "-Wl,-z,relro -Wl,-z,now")
    set(_flags "${_fallback_${variable}}")
  endif()
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  foreach(_flag IN LISTS _flags)
    if(_flag MATCHES "^-(ffast-math|Ofast|ffp-contract=(fast|on)|funsafe-math-optimizations|fassociative-math|freciprocal-math|ffinite-math-only|fno-signed-zeros|fno-trapping-math)$")
      message(FATAL_ERROR
        "${variable} from dpkg-buildflags holds ${_flag}, which would break "
        "the number core's extended-precision rounding")
    endif()
  endforeach()
  set(${out} "${_flags}" PARENT_SCOPE)
endfunction()

_freijo_buildflags(CPPFLAGS _freijo_cppflags)
_freijo_buildflags(CXXFLAGS _freijo_cxxflags)
_freijo_buildflags(LDFLAGS _freijo_ldflags)

# Debian 12's dpkg-buildflags stops at these; what later Debian releases add
# (stack clash protection, control flow protection: CET on x86, BTI and PAC
# on arm64; fortify level 3, which
# also checks copies into buffers whose size is only known at run time) is
# added here where the compiler takes it, and is what hardening-check looks
# for.
include(CheckCXXCompilerFlag)
foreach(_flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  if(NOT _flag IN_LIST _freijo_cxxflags)
    string(MAKE_C_IDENTIFIER "FREIJO_HAS${_flag}" _have)
    check_cxx_compiler_flag(${_flag} ${_have})
    if(${_have})
      list(APPEND _freijo_cxxflags ${_flag})
    endif()
  endif()
endforeach()
# The source folder's path stays out of the program (debug information,
# assertions), so that two checkouts in different places build the same
# bytes; dpkg-buildflags adds this itself since Debian 11, the fallback
# does not.
if(NOT _freijo_cxxflags MATCHES "-f(file|debug)-prefix-map=")
  list(APPEND _freijo_cxxflags "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
endif()
list(TRANSFORM _freijo_cppflags REPLACE "^-D_FORTIFY_SOURCE=[12]$"
     "-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3")

# The build type's own optimisation flags come first on the command line,
# so dpkg-buildflags' -O2 is the one in force, as in a Debian package.
add_compile_options(${_freijo_cppflags} ${_freijo_cxxflags})
add_link_options(${_freijo_ldflags})

# PIE: Debian's gcc makes one by default, clang 14 does not; ask for it
# either way.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

message(STATUS "Hardening: ${_freijo_cppflags};${_freijo_cxxflags} | ${_freijo_ldflags}")
