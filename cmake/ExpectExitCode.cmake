# Runs PROGRAM with ARGS (a ;-list; default: an unknown option) and fails unless it exits with status
# EXPECTED (default 2, the usage error).
if(NOT DEFINED ARGS)
  set(ARGS --no-such-option)
endif()
if(NOT DEFINED EXPECTED)
  set(EXPECTED 2)
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL EXPECTED)
  message(FATAL_ERROR "expected exit status ${EXPECTED} from ${PROGRAM} ${ARGS}, got '${status}'")
endif()
