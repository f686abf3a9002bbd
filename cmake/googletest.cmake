# GoogleTest is built from Debian's source package with this build's own compiler, so that the
# Windows test programs get a cross-compiled copy.
set(RAVELHATCH_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${RAVELHATCH_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${RAVELHATCH_GTEST_SOURCE_DIR}; "
                      "install the Debian package 'googletest'")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${RAVELHATCH_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Windows test programs run under Wine, in a prefix of this build tree's own. The test command
  # starts a persistent wineserver for that prefix first, which keeps ctest from waiting about
  # three seconds per test for Wine's helper processes.
  find_program(RAVELHATCH_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT RAVELHATCH_WINE)
    find_program(RAVELHATCH_WINE wine64)
  endif()
  if(NOT RAVELHATCH_WINE)
    message(FATAL_ERROR "wine64 not found; install the Debian package 'wine64'")
  endif()
  set(RAVELHATCH_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for the tests")
  set(RAVELHATCH_WINE_ENV env -u DISPLAY WINEPREFIX=${RAVELHATCH_WINEPREFIX} WINEDEBUG=-all
                          "WINEDLLOVERRIDES=mscoree,mshtml=")
  # wine.sh runs the machine's Wine, or the Wine of the tree that RAVELHATCH_WINE_TREE names
  # when the tests run (the test command's current-Wine step), without building again.
  set(RAVELHATCH_WINE_COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/wine.sh ${RAVELHATCH_WINE})
  # wine-run.sh starts a program again when Wine loses it before it runs (see there); it
  # collects the program's output in a file first.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${RAVELHATCH_WINE_ENV} ${PROJECT_SOURCE_DIR}/scripts/lib/wine-run.sh ${RAVELHATCH_WINE_COMMAND})
  # For the tests of what a program does with its own output: Wine with nothing in between.
  set(RAVELHATCH_DIRECT_EMULATOR ${RAVELHATCH_WINE_ENV} ${RAVELHATCH_WINE_COMMAND})
endif()

# ravelhatch_add_gtest(target sources... [LIBS libs...]): a test program run by ctest, one ctest
# entry per test case, discovered when ctest runs (a new Wine prefix is too slow for discovery
# at build time).
function(ravelhatch_add_gtest target)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main)
  ravelhatch_warnings(${target})
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
  # NO_PRETTY_VALUES: a case is named by its name alone; the value gtest prints after it would
  # make names of several hundred columns, to which ctest pads every line of its output.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 120)
endfunction()
