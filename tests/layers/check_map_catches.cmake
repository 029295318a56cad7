# The map check on a small tree whose map misses a file and names a test that is gone: it must
# fail and name both, and pass the files the map names either way (`name.h`, `name.*`).
# Run by ctest as `cmake -DCHECK=<check_map.cmake> -DFIXTURE=<tree> -P check_map_catches.cmake`.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the map check passed a tree with a file in no row:\n${out}")
endif()
foreach(expected "game/replay.cpp: in no row of the map" "tests/game/gone_test.cpp: named by the map, but not there")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the map check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
foreach(allowed "door/clock.h" "door/clock.cpp" "door/file_status.h" "game/lane.cpp" "tests/game/lane_test.cpp")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the map check refused a file the map names (${allowed}):\n${out}")
  endif()
endforeach()
