# Fails when an entry of a build tree's tests has a name longer than 120 characters, naming each,
# so that ctest's and the test command's lines stay readable and a name stays one line of a
# report:
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build tree> -P check_test_names.cmake
set(longest 120)
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" entries "${listing}")
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N lists no test in ${BUILD_DIR}")
endif()
set(too_long "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${entry}")
  string(STRIP "${name}" name)
  string(LENGTH "${name}" length)
  if(length GREATER longest)
    string(APPEND too_long "\n  ${length} characters: ${name}")
  endif()
endforeach()
if(NOT too_long STREQUAL "")
  message(FATAL_ERROR "test names longer than ${longest} characters:${too_long}")
endif()
message("${count} test names, none longer than ${longest} characters")
