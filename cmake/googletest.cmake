# GoogleTest for the project's own tests and the benchmarks that use it;
# included by each folder that needs it.
# A cross build has none installed for its target: it builds GoogleTest once
# from its sources (Debian ships them in /usr/src/googletest), without this
# project's warning flags.
if(CMAKE_CROSSCOMPILING AND NOT DEFINED GTEST_SOURCE_DIR AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(GTEST_SOURCE_DIR /usr/src/googletest)
endif()
if(CMAKE_CROSSCOMPILING AND GTEST_SOURCE_DIR)
  if(NOT TARGET gtest)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
  endif()
else()
  # Imported targets belong to the folder that finds them.
  find_package(GTest REQUIRED)
endif()
