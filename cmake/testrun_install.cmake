# Install rules of the package testrun: the libraries, the public header
# folder include/testrun, and a CMake package config that gives
# find_package(testrun) the targets testrun::runner and testrun::main and
# the function testrun_discover_tests().
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESTRUN_CONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/testrun")

install(TARGETS testrun_runner testrun_main testrun_platform testrun_terminfo testrun_unicode
  EXPORT testrun_targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/testrun DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT testrun_targets
  NAMESPACE testrun::
  FILE testrun-targets.cmake
  DESTINATION ${TESTRUN_CONFIG_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/testrun-config.cmake.in
  ${PROJECT_BINARY_DIR}/testrun-config.cmake
  INSTALL_DESTINATION ${TESTRUN_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/testrun-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/testrun-config.cmake
  ${PROJECT_BINARY_DIR}/testrun-config-version.cmake
  ${CMAKE_CURRENT_LIST_DIR}/testrun_discover.cmake
  ${CMAKE_CURRENT_LIST_DIR}/testrun_discover_listing.cmake
  DESTINATION ${TESTRUN_CONFIG_DIR})
