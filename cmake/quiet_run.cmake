# Runs a command and shows what it printed only when it fails, so that the
# build stays quiet (cmake -P, called by custom commands).
#   -DCOMMAND=<program;arg;...>
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${out}")
endif()
