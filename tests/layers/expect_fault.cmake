# Runs the layer check on TREE: it must exit 1 and print EXPECTED (a regular
# expression) among its faults.
execute_process(COMMAND ${PYTHON} ${CHECK} ${TREE} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "the check exited with ${code}, not 1:\n${out}${err}")
endif()
if(NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "the check did not report \"${EXPECTED}\":\n${out}")
endif()
message(STATUS "reported: ${EXPECTED}")
