# The runner wrapper variable is named after the compiler's target triple,
# upper-cased with hyphens turned into underscores.
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE INTAKE_TARGET_TRIPLE
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE triple_status)
if(NOT triple_status EQUAL 0 OR INTAKE_TARGET_TRIPLE STREQUAL "")
  message(FATAL_ERROR "could not read the compiler's target triple")
endif()
string(TOUPPER "${INTAKE_TARGET_TRIPLE}" INTAKE_TARGET_TRIPLE_UPPER)
string(REPLACE "-" "_" INTAKE_TARGET_TRIPLE_UPPER "${INTAKE_TARGET_TRIPLE_UPPER}")
set(INTAKE_RUNNER_WRAPPER_VAR "TESTRUN_TARGET_${INTAKE_TARGET_TRIPLE_UPPER}_RUNNER")
