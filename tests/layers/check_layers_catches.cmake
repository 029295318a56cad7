# The include check on a small tree with one fault of each kind: it must fail and name each.
# Run by ctest as `cmake -DCHECK=<check_layers.cmake> -DFIXTURE=<tree> -P check_layers_catches.cmake`.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the include check passed a tree with includes across the layers:\n${out}")
endif()
foreach(expected
    "door/door_io.h: includes game/game_state.h, but door/ may not include game/"
    "game/throw_control.cpp: includes door/line/line.h, but game/ may not include door/line/"
    "util/text.h: its folder util/ is in no layer")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the include check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
foreach(allowed "door/local/screen.h" "players/player_file.h" "includes game/game_state.h, but game/")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the include check refused an allowed include (${allowed}):\n${out}")
  endif()
endforeach()
