# `make install` into a scratch root: every file a sysop needs lands where the manual says.
# Run by ctest with -DBUILD=<build dir> -DSCRATCH=<empty dir>.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${SCRATCH}/usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/lnroll bin/lnrcfg bin/lnrmon share/man/man6/lnroll.6 share/man/man8/lnrcfg.8 share/man/man8/lnrmon.8
          share/doc/lnroll/README.md share/doc/lnroll/SYSOP.md share/doc/lnroll/CHANGELOG.md share/doc/lnroll/LICENSE
          share/doc/lnroll/examples/LNROLL.CTL share/doc/lnroll/examples/DOOR.SYS
          share/doc/lnroll/examples/lnroll-door.sh)
  if(NOT EXISTS ${SCRATCH}/usr/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# The start script is run by boards as it is installed.
execute_process(COMMAND ${SCRATCH}/usr/share/doc/lnroll/examples/lnroll-door.sh RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "installed lnroll-door.sh did not run (${rc})")
endif()
execute_process(COMMAND ${SCRATCH}/usr/bin/lnroll --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "lnroll ${VERSION}\n")
  message(FATAL_ERROR "installed lnroll --version gave ${rc}: ${out}")
endif()
execute_process(COMMAND ${SCRATCH}/usr/bin/lnrmon --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "lnrmon ${VERSION}\n")
  message(FATAL_ERROR "installed lnrmon --version gave ${rc}: ${out}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
