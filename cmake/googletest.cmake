# GoogleTest for the project's own tests and the benchmarks that use it.
# A cross build has none installed for its target: it builds GoogleTest from
# its sources (Debian ships them in /usr/src/googletest), without this
# project's warning flags.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING AND NOT DEFINED GTEST_SOURCE_DIR AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(GTEST_SOURCE_DIR /usr/src/googletest)
endif()
if(CMAKE_CROSSCOMPILING AND GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
else()
  find_package(GTest REQUIRED)
endif()
