# `make` configures its build directory again when CMAKE_FLAGS, the generator or the compiler
# change, and leaves it alone when they do not.  Only `make configure` runs, in a scratch build
# directory: nothing is built.
# Run by ctest with -DMAKE=<GNU make> -DSOURCE=<source dir> -DSCRATCH=<scratch build dir>.
file(REMOVE_RECURSE ${SCRATCH})

# configure(<label> <CMAKE_FLAGS> [generator]): runs `make configure`; sets `out` and `rc`.
function(configure label flags)
  set(generator_arg)
  if(ARGC GREATER 2)
    set(generator_arg "CMAKE_GENERATOR=${ARGV2}")
  endif()
  # Not the jobserver of the make that runs ctest.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL ${EXTRA_ENV}
                          ${MAKE} --no-print-directory -C ${SOURCE} configure BUILD=${SCRATCH} "CMAKE_FLAGS=${flags}"
                          ${generator_arg}
                  OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE r)
  set(out "${o}${e}" PARENT_SCOPE)
  set(rc "${r}" PARENT_SCOPE)
endfunction()

function(expect_cache label key value)
  file(STRINGS ${SCRATCH}/CMakeCache.txt line REGEX "^${key}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" got "${line}")
  if(NOT got STREQUAL value)
    message(FATAL_ERROR "${label}: ${key} is '${got}', wanted '${value}'")
  endif()
endfunction()

function(expect_configured label wanted)
  string(FIND "${out}" "Build files have been written" at)
  if(wanted AND at EQUAL -1)
    message(FATAL_ERROR "${label}: not configured:\n${out}")
  elseif(NOT wanted AND NOT at EQUAL -1)
    message(FATAL_ERROR "${label}: configured again with nothing changed:\n${out}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${label}: make configure failed (${rc}):\n${out}")
  endif()
endfunction()

configure("first" "-DLNR_WERROR=ON")
expect_configured("first" YES)
expect_cache("first" LNR_WERROR ON)

configure("same flags" "-DLNR_WERROR=ON")
expect_configured("same flags" NO)

# CMake's cache would keep the flag; the build must not.
configure("flag dropped" "")
expect_configured("flag dropped" YES)
expect_cache("flag dropped" LNR_WERROR OFF)

# Quoted words, as `make test-asan` passes them.
configure("quoted flags" "-DCMAKE_BUILD_TYPE=Debug '-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1'")
expect_configured("quoted flags" YES)
expect_cache("quoted flags" CMAKE_BUILD_TYPE Debug)
expect_cache("quoted flags" CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")

# Another generator in the same directory (CMake alone refuses that).
configure("generator" "" "Unix Makefiles")
expect_configured("generator" YES)
expect_cache("generator" CMAKE_GENERATOR "Unix Makefiles")
expect_cache("generator" CMAKE_BUILD_TYPE RelWithDebInfo)
configure("generator kept" "" "Unix Makefiles")
expect_configured("generator kept" NO)

# A configuration that fails leaves nothing that passes for a good one.
set(EXTRA_ENV CXX=/nonexistent/c++)
configure("broken compiler" "")
if(rc EQUAL 0)
  message(FATAL_ERROR "broken compiler: make configure succeeded:\n${out}")
endif()
set(EXTRA_ENV)
configure("after the failure" "" "Unix Makefiles")
expect_configured("after the failure" YES)

file(REMOVE_RECURSE ${SCRATCH})
