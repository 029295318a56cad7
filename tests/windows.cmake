# The tests of the Windows build (CMakeLists.txt includes this on WIN32): GoogleTest built from
# Debian's sources (googletest) with the cross compiler, every test program run through the
# cross-compiling emulator (Wine: tools/cross/wine-run.sh), and the tests that cannot run there.
set(LNR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(NOT EXISTS ${LNR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${LNR_GOOGLETEST_SOURCE}: tools/cross/setup-windows.sh installs them")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${LNR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Wine's wineserver and background programs start once, detached, before the first test
# (wine-run.sh --start says why).
set(lnr_test_fixture)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME emulator_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  set_tests_properties(emulator_start PROPERTIES FIXTURES_SETUP emulator)
  set(lnr_test_fixture FIXTURES_REQUIRED emulator)
endif()

# Test files left out of the Windows build, each for its reason.  They test POSIX behaviour
# (or reach the door through POSIX only), so the Linux build keeps running them; the Windows
# programs' own end-to-end tests are tests/windows/, run from the Linux build under Wine.
set(lnr_windows_test_exclusions
  # the POSIX terminal in a pty (forkpty, SIGTERM, rlimits)
  tests/local/terminal_test.cpp
  # owned POSIX descriptors (pipe)
  tests/platform/unique_fd_test.cpp
  # the name patterns against the C library's fnmatch, which mingw does not have
  tests/local/name_pattern_fnmatch_test.cpp
  # stop requests raised as POSIX signals (the console's control events need a console)
  tests/platform/stop_requests_test.cpp
  # the caller's line on socketpairs, pipes and ptys; AF_UNIX
  tests/door/line_transport_test.cpp
  tests/door/caller_charset_test.cpp
  tests/door/control_file_test.cpp
  # the key wait's stop signals in a pty (SIGTERM, SIGHUP, openpty)
  tests/door/supervision_test.cpp
  # the monitor's AF_UNIX socket, its mode and symlink checks, the watching callers' channel on
  # socketpairs (Wine 8 has no AF_UNIX)
  tests/door/monitor_server_test.cpp
  tests/door/watch_channel_test.cpp
  tests/fuzz/monitor_door_reader_fuzz.cpp
  # FIFOs and symlinks named as drop files and logs
  tests/door/command_line_test.cpp
  tests/door/sysop_log_test.cpp
  tests/players/file_error_test.cpp
  # file dates past 2038 set and read through POSIX descriptors
  tests/door/far_dates_test.cpp
  # concurrency between processes by fork, crashes by kill, rlimits and chmod for faults
  tests/files/shared_file_test.cpp
  tests/players/player_file_test.cpp
  tests/players/save_across_nodes_test.cpp
  tests/players/banter_wall_test.cpp
  tests/players/winners_test.cpp
  # a rewrite told by the file's inode number (0 for every file on Windows)
  tests/players/replay_file_test.cpp
  tests/players/confined_dir_test.cpp
  tests/players/web_bulletin_test.cpp
  tests/league/league_exchange_test.cpp
  # lnrcfg's files made unreadable or read-only with chmod and chown, FIFOs, rlimits
  tests/lnrcfg/prompts_test.cpp
  tests/lnrcfg/settings_file_test.cpp
  tests/lnrcfg/utility_flow_test.cpp
)
set(LNR_WINDOWS_TEST_EXCLUSIONS)
foreach(f ${lnr_windows_test_exclusions})
  list(APPEND LNR_WINDOWS_TEST_EXCLUSIONS ${CMAKE_SOURCE_DIR}/${f})
endforeach()
# The end-to-end suite: a POSIX harness (ptys, fork and exec, socketpairs, the LD_PRELOAD
# file-fault shim) around the Linux programs.
file(GLOB lnr_e2e_tests ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
list(APPEND LNR_WINDOWS_TEST_EXCLUSIONS ${lnr_e2e_tests})
