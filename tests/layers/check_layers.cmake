# Every #include of every layer's code against the table of what each folder may include.
# Run by ctest as `cmake -DROOT=<source tree> -P check_layers.cmake`; fails naming each
# include that runs across the allowed direction, each include of a folder in no layer, and
# each folder of code that the table does not place.

cmake_minimum_required(VERSION 3.20)

# Folder: the folders its code may include besides its own.  A layer sees its own folders and
# those below it; door/line/ is the door's own (above it the caller is reached through
# door/door_io.h).  docs/ARCHITECTURE.md shows the same table; CMakeLists.txt builds it.
set(door_below "door/monitor/protocol door/local door/platform")
set(door_public "door door/monitor ${door_below}")
set(table
  "door/platform:"
  "door/local: door/platform"
  "door/monitor/protocol: door/local door/platform"
  "door: door/line door/monitor ${door_below}"
  "door/line: door door/monitor ${door_below}"
  "door/monitor: door door/line ${door_below}"
  "screens: ${door_public}"
  "files: ${door_public}"
  "players: files screens ${door_public}"
  "league: players files screens ${door_public}"
  "game: league players files screens ${door_public}"
  "lnrcfg: league players files screens ${door_public}"
  "lnrmon: ${door_below}")

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

set(folders)
foreach(row ${table})
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${row}")
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" sees)
  separate_arguments(sees UNIX_COMMAND "${sees}")
  list(APPEND folders ${folder})
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(sees_${id} ${folder} ${sees})
endforeach()

set(faults)
# Code outside the tests, the tools and the benchmarks belongs to a layer.
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(top ${tops})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^(tests|tools|bench|docs|examples|build.*|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE code RELATIVE ${ROOT} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp)
  foreach(f ${code})
    get_filename_component(folder ${f} DIRECTORY)
    if(NOT folder IN_LIST folders)
      list(APPEND faults "${f}: its folder ${folder}/ is in no layer of the table")
    endif()
  endforeach()
endforeach()

set(checked 0)
foreach(folder ${folders})
  string(MAKE_C_IDENTIFIER "${folder}" id)
  file(GLOB code RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(f ${code})
    file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      string(REGEX MATCH "include[ \t]*([\"<])([^\">]+)" _ "${line}")
      set(header ${CMAKE_MATCH_2})
      get_filename_component(target ${header} DIRECTORY)
      if(CMAKE_MATCH_1 STREQUAL "<" AND NOT target IN_LIST folders)
        continue()  # the system's and the standard library's
      endif()
      math(EXPR checked "${checked} + 1")
      if(NOT target IN_LIST folders)
        list(APPEND faults "${f}: includes ${header}, which is in no layer")
      elseif(NOT target IN_LIST sees_${id})
        list(APPEND faults "${f}: includes ${header}, but ${folder}/ may not include ${target}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes across the layers:\n  ${text}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no #include found under ${ROOT}")
endif()
message(STATUS "${checked} includes, each within its layer")
