# The tests of a LNR_PORTABLE_ONLY build (CMakeLists.txt): the libraries that need no platform,
# today's Windows build.  GoogleTest is built from Debian's sources (googletest) with the same
# compiler, and every test program runs through the cross-compiling emulator (Wine:
# tools/cross/wine-run.sh).
include(CTest)
if(NOT BUILD_TESTING)
  return()
endif()
set(LNR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(NOT EXISTS ${LNR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${LNR_GOOGLETEST_SOURCE}: tools/cross/setup-windows.sh installs them")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${LNR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Wine's wineserver and background programs start once, detached, before the first test
# (wine-run.sh --start says why).
set(lnr_fixture)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME emulator_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  set_tests_properties(emulator_start PROPERTIES FIXTURES_SETUP emulator)
  set(lnr_fixture FIXTURES_REQUIRED emulator)
endif()

# One test program per layer as in the full build, from the layer's test files less those
# of what is not built.
set(lnr_tests_not_portable tests/local/terminal_test.cpp tests/local/name_pattern_fnmatch_test.cpp
    tests/screens/draw_template_test.cpp tests/platform/unique_fd_test.cpp tests/platform/stop_requests_test.cpp)
function(lnr_portable_tests name libs)
  set(srcs)
  foreach(pattern ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND srcs ${s})
  endforeach()
  list(TRANSFORM lnr_tests_not_portable PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE skip)
  list(REMOVE_ITEM srcs ${skip})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE LNR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LNR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${lnr_fixture})
endfunction()
lnr_portable_tests(tests_platform lnr_platform tests/platform/*.cpp)
lnr_portable_tests(tests_local lnr_local tests/local/*.cpp)
lnr_portable_tests(tests_monitor_protocol lnr_monitor_protocol tests/door/monitor_protocol_test.cpp)
lnr_portable_tests(tests_screens lnr_screens tests/screens/*.cpp)
