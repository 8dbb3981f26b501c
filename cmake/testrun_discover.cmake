# CTest discovery for a suite built on the test runner: one CTest test per
# case of the suite, named <prefix><case name>, each running the suite with
# "--exact <case name>". The cases come from the built executable's own
# listing, taken when ctest reads its tests (so a case added to the registry
# needs no change here); an ignored case becomes a disabled test.
#
#   testrun_discover_tests(<target>
#     [TEST_PREFIX <prefix>]           default "<target>/"
#     [WORKING_DIRECTORY <dir>]        default the current binary directory
#     [DISCOVERY_TIMEOUT <seconds>]    default 300: an emulator may start slowly
#     [PROPERTIES <name> <value>...])  set on every discovered test
#
# Once ctest has read them, the tests' names are in <target>_TESTS, so that
# a TEST_INCLUDE_FILES script appended later can set properties that are
# known only when ctest runs.
#
# When the target has a CROSSCOMPILING_EMULATOR (set from
# CMAKE_CROSSCOMPILING_EMULATOR, e.g. wine), both the listing and every test
# run through it, as add_test() does for targets.

include_guard(GLOBAL)

function(testrun_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;WORKING_DIRECTORY;DISCOVERY_TIMEOUT" "PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "testrun_discover_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT DEFINED arg_TEST_PREFIX)
    set(arg_TEST_PREFIX "${target}/")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 300)
  endif()

  # The include file holds what only the generator knows (the executable's
  # path, the emulator); ctest reads it, and it reads the listing script,
  # which lies beside this file wherever the package was found.
  set(listing_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/testrun_discover_listing.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_testrun_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_testrun_tests.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"# Written by testrun_discover_tests(${target}); read by ctest.
set(testrun_executable [==[$<TARGET_FILE:${target}>]==])
set(testrun_emulator [==[$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>]==])
set(testrun_prefix [==[${arg_TEST_PREFIX}]==])
set(testrun_working_directory [==[${arg_WORKING_DIRECTORY}]==])
set(testrun_timeout [==[${arg_DISCOVERY_TIMEOUT}]==])
set(testrun_properties [==[${arg_PROPERTIES}]==])
set(testrun_tests_file [==[${tests_file}]==])
set(testrun_include_file [==[${include_file}]==])
set(testrun_test_list [==[${target}_TESTS]==])
set(testrun_cmake [==[${CMAKE_COMMAND}]==])
include([==[${listing_script}]==])
testrun_declare_cases()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
