# Runs PROGRAM with an unknown option and fails unless it exits with status 2 (the usage error).
execute_process(COMMAND ${PROGRAM} --no-such-option RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "expected exit status 2 for a bad option, got '${status}'")
endif()
