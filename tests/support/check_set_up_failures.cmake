# Runs the set-up failure probe and checks what GoogleTest and ctest would
# see: a non-zero exit, every test of the two broken suites FAILED with
# its suite's message (the driver's log for the GL one), the healthy test
# OK, and no test reported SKIPPED.
#   cmake -DPROBE=<set_up_failure_probe> -P check_set_up_failures.cmake
execute_process(COMMAND ${PROBE} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
set(problems "")
if(code EQUAL 0)
  string(APPEND problems "the probe exited 0; ")
endif()
foreach(expected
    "[  FAILED  ] MessageInSetUp.First" "[  FAILED  ] MessageInSetUp.Second"
    "[  FAILED  ] ProgramInSetUp.UsesTheProgram" "[       OK ] HealthySuite.Passes")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND problems "no '${expected}'; ")
  endif()
endforeach()
foreach(message "probe: set-up message" "probeMissing")
  string(REGEX MATCHALL "${message}" hits "${out}")
  list(LENGTH hits n)
  # Once where GoogleTest prints the set-up failure, then once per test.
  if(message STREQUAL "probeMissing")
    set(want 2)
  else()
    set(want 3)
  endif()
  if(n LESS want)
    string(APPEND problems "'${message}' shown ${n} times, expected at least ${want}; ")
  endif()
endforeach()
string(FIND "${out}" "SKIPPED" skipped)
if(NOT skipped EQUAL -1)
  string(APPEND problems "a test is reported SKIPPED; ")
endif()
if(problems)
  message(FATAL_ERROR "set-up failures: ${problems}\n--- probe output ---\n${out}")
endif()
