# Read by ctest through the tests' include files: every test process starts
# from a known environment, whatever the caller's shell holds. The variables
# the runner, the suite and the terminal code read (TESTRUN_*, TERM*,
# MSYSCON) are removed, except those a test sets itself.
#
#   intake_caller_unsets(<out> <cmake> [KEEP <NAME=value or NAME...>])
# sets <out> to an ENVIRONMENT_MODIFICATION list of "NAME=unset:".

# ctest reads this with no cmake_minimum_required() of its own in effect.
cmake_policy(VERSION 3.25)

function(intake_caller_unsets out cmake)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "KEEP")
  execute_process(COMMAND "${cmake}" -E environment OUTPUT_VARIABLE environment RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the caller's environment: ${cmake} -E environment gave ${status}")
  endif()
  # Semicolons in values would split the text into list elements.
  string(REPLACE ";" "," environment "\n${environment}")
  string(REGEX MATCHALL "\n(TESTRUN_[^=\n]*|TERM[^=\n]*|MSYSCON)=" found "${environment}")
  set(names "")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^\n(.*)=$" "\\1" name "${match}")
    list(APPEND names "${name}")
  endforeach()
  set(kept "")
  foreach(entry IN LISTS arg_KEEP)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    list(APPEND kept "${name}")
  endforeach()
  set(unsets "")
  foreach(name IN LISTS names)
    if(NOT name IN_LIST kept)
      list(APPEND unsets "${name}=unset:")
    endif()
  endforeach()
  set(${out} "${unsets}" PARENT_SCOPE)
endfunction()
