# Read by ctest through the include file of testrun_discover_tests(): lists
# the suite's cases and declares one test per case. The declarations are
# kept in a tests file and written afresh whenever the executable (or the
# include file, or this script) is newer than it, so a rebuilt suite is
# listed again.
#
# Set by the include file: testrun_executable, testrun_emulator,
# testrun_prefix, testrun_working_directory, testrun_timeout,
# testrun_properties, testrun_tests_file, testrun_include_file, testrun_cmake,
# testrun_test_list.

# ctest reads this with no cmake_minimum_required() of its own in effect.
cmake_policy(VERSION 3.25)

# A change to this script lists the cases again too.
set(testrun_listing_script "${CMAKE_CURRENT_LIST_FILE}")

# A bracket argument holding text verbatim, whatever brackets it contains.
function(testrun_bracket out text)
  set(level "")
  while(TRUE)
    string(FIND "${text}]" "]${level}]" at)
    if(at EQUAL -1)
      break()
    endif()
    string(APPEND level "=")
  endwhile()
  set(${out} "[${level}[${text}]${level}]" PARENT_SCOPE)
endfunction()

# Every element of a list as a bracket argument, separated by blanks.
function(testrun_bracket_list out)
  set(words "")
  foreach(item IN LISTS ARGN)
    testrun_bracket(word "${item}")
    string(APPEND words " ${word}")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# A test that stands for the whole suite when its cases cannot be listed;
# it fails, so the problem shows in every run.
function(testrun_declare_placeholder suffix reason)
  message(WARNING "${testrun_executable}: ${reason}")
  add_test("${testrun_prefix}${suffix}" "${testrun_cmake}" -E false)
endfunction()

# The cases of the JSON listing as "name;ignored;name;ignored...", or an
# error text in `error`.
function(testrun_parse_listing out error listing)
  set(cases "")
  string(LENGTH "${listing}" length)
  set(start 0)
  while(start LESS length)
    string(SUBSTRING "${listing}" ${start} -1 rest)
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      string(LENGTH "${rest}" end)
    endif()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR start "${start} + ${end} + 1")
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    string(JSON event ERROR_VARIABLE bad GET "${line}" event)
    if(bad)
      set(${error} "not a JSON listing line: ${line}" PARENT_SCOPE)
      return()
    endif()
    if(NOT event STREQUAL "discovered")
      continue()
    endif()
    string(JSON name ERROR_VARIABLE bad GET "${line}" name)
    string(JSON ignored ERROR_VARIABLE bad_ignore GET "${line}" ignore)
    if(bad OR bad_ignore)
      set(${error} "a listed case without name or ignore flag: ${line}" PARENT_SCOPE)
      return()
    endif()
    # A name is one list element even when it holds a semicolon.
    string(REPLACE ";" "\\;" name "${name}")
    list(APPEND cases "${name}" "${ignored}")
  endwhile()
  set(${out} "${cases}" PARENT_SCOPE)
  set(${error} "" PARENT_SCOPE)
endfunction()

# The tests file for the listed cases.
function(testrun_tests_text out cases)
  set(text "# Written when ctest last listed ${testrun_executable}.\n")
  testrun_bracket_list(runner ${testrun_emulator} "${testrun_executable}")
  testrun_bracket_list(properties ${testrun_properties})
  testrun_bracket(directory "${testrun_working_directory}")
  list(LENGTH cases count)
  set(at 0)
  while(at LESS count)
    list(GET cases ${at} name)
    math(EXPR at "${at} + 1")
    list(GET cases ${at} ignored)
    math(EXPR at "${at} + 1")
    testrun_bracket(test "${testrun_prefix}${name}")
    testrun_bracket(filter "${name}")
    # "--" keeps a name that begins with "-" from being read as an option.
    set(separator "")
    if(name MATCHES "^-")
      set(separator " --")
    endif()
    string(APPEND text "add_test(${test}${runner} --exact${separator} ${filter})\n")
    string(APPEND text "set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY ${directory}${properties})\n")
    string(APPEND text "list(APPEND testrun_declared ${test})\n")
    if(ignored)
      string(APPEND text "set_tests_properties(${test} PROPERTIES DISABLED TRUE)\n")
    endif()
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(testrun_declare_cases)
  if(NOT EXISTS "${testrun_executable}")
    testrun_declare_placeholder(NOT_BUILT "not built yet, so its cases are unknown")
    return()
  endif()
  if(NOT EXISTS "${testrun_tests_file}"
     OR "${testrun_executable}" IS_NEWER_THAN "${testrun_tests_file}"
     OR "${testrun_include_file}" IS_NEWER_THAN "${testrun_tests_file}"
     OR "${testrun_listing_script}" IS_NEWER_THAN "${testrun_tests_file}")
    execute_process(
      COMMAND "${testrun_cmake}" -E env TESTRUN_ALLOW_UNSTABLE=1
              ${testrun_emulator} "${testrun_executable}" -Z unstable-options --format json --list
      WORKING_DIRECTORY "${testrun_working_directory}"
      TIMEOUT ${testrun_timeout}
      OUTPUT_VARIABLE listing
      ERROR_VARIABLE errors
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      testrun_declare_placeholder(NOT_LISTED "listing its cases failed (${status}):\n${errors}")
      return()
    endif()
    testrun_parse_listing(cases error "${listing}")
    if(error)
      testrun_declare_placeholder(NOT_LISTED "${error}")
      return()
    endif()
    testrun_tests_text(text "${cases}")
    # Written aside and renamed, so that a ctest reading at the same time
    # sees the old list or the new one, never half of one.
    file(WRITE "${testrun_tests_file}.new" "${text}")
    file(RENAME "${testrun_tests_file}.new" "${testrun_tests_file}")
  endif()
  set(testrun_declared "")
  include("${testrun_tests_file}")
  set(${testrun_test_list} "${testrun_declared}" PARENT_SCOPE)
endfunction()
