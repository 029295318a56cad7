# The build's side of the layers: each library's include tree (layers/<library>/ in the build
# directory) holds the headers below it and not those above, so an upward #include does not
# compile.  Run by ctest as `cmake -DCXX=<compiler> -DLAYERS=<build>/layers -DSCRATCH=<dir>
# -P check_hidden_headers.cmake`.
cmake_minimum_required(VERSION 3.20)

# Compiles a one-line file that includes header with only tree on the include path, in a
# scratch folder so that nothing beside the file can be found instead.
function(try_include tree header rc_var out_var)
  file(WRITE ${SCRATCH}/probe.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${tree} probe.cpp
                  WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# library | a header it must not reach | a header it must reach
set(cases
  "lnr_local|door/door_io.h|door/local/cp437.h"
  "lnr_monitor_protocol|door/door_io.h|door/local/console.h"
  "lnr_door|game/game_state.h|door/line/line.h"
  "lnr_door|screens/templates.h|door/monitor/protocol/monitor_protocol.h"
  "lnr_screens|players/player_file.h|door/door_io.h"
  "lnr_players|game/game_state.h|screens/templates.h"
  "lnr_players|door/line/line.h|door/supervision.h"
  "lnr_files|players/player_file.h|door/sysop_log.h"
  "lnr_screens|files/shared_file.h|door/door_io.h"
  "lnr_players|league/league_board.h|files/shared_file.h"
  "lnr_league|game/game_state.h|players/standings.h"
  "lnr_game|door/line/line.h|league/league_exchange.h"
  "lnr_game|door/line/line.h|players/player_file.h"
  "lnr_game|lnrcfg/toolkit.h|door/monitor/monitor_server.h"
  "lnr_lnrcfg|game/game_state.h|players/markup.h"
  "lnr_lnrmon|door/door_io.h|door/monitor/protocol/monitor_protocol.h")

foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 library)
  list(GET c 1 hidden)
  list(GET c 2 seen)
  set(tree ${LAYERS}/${library})
  if(NOT IS_DIRECTORY ${tree})
    message(FATAL_ERROR "no include tree for ${library} (${tree})")
  endif()
  try_include(${tree} ${seen} rc out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${library} cannot include ${seen}, a header below it:\n${out}")
  endif()
  try_include(${tree} ${hidden} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${library} can include ${hidden}, which is not below it")
  endif()
  if(NOT out MATCHES "No such file|not found")
    message(FATAL_ERROR "${library} including ${hidden} failed for another reason:\n${out}")
  endif()
endforeach()
list(LENGTH cases n)
message(STATUS "${n} include trees each reach what is below and nothing above")
