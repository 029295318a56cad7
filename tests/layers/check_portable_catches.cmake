# The platform-header check on a small tree: it must fail naming the one fault, and pass by
# the file given as an exception and the standard headers.
# Run by ctest as `cmake -DCHECK=<check_portable.cmake> -DFIXTURE=<tree> -P check_portable_catches.cmake`.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DDIRS=door/local -DEXCEPT=door/local/tty.cpp -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the platform-header check passed a tree with <sys/stat.h>:\n${out}")
endif()
string(FIND "${out}" "door/local/grid.cpp: includes <sys/stat.h>, a platform header" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the platform-header check did not name grid.cpp's <sys/stat.h>:\n${out}")
endif()
foreach(allowed "<cstdio>" "<string>" "tty.cpp")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the platform-header check refused what it must pass (${allowed}):\n${out}")
  endif()
endforeach()
