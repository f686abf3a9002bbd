# ravelhatch_program_test(name PROGRAM target STATUS status [ARGS arguments...]
#                         [EXPECT expressions...] [EXPECT_FILE files...] [NARROWER_THAN columns]):
# a ctest entry that runs one of the project's programs (under the cross-compiling emulator where
# there is one) as a player would, and checks its exit status and that every expression matches
# its output: those given, and every line of each EXPECT_FILE, read when the test runs. With
# NARROWER_THAN, every line of the output must be shorter than that many bytes. An argument or expression
# given here writes a ";" as $<SEMICOLON> (CMake splits a list at a plain one); the patterns of
# the plug-in's log lines come in files that a program linking the table of messages writes
# (tests/sim/write_line_patterns.cpp), never restated here. Further test properties are set by
# the caller.
set(ravelhatch_run_program_script ${CMAKE_CURRENT_LIST_DIR}/run_program.cmake)
function(ravelhatch_program_test name)
  cmake_parse_arguments(arg "" "PROGRAM;STATUS;NARROWER_THAN" "ARGS;EXPECT;EXPECT_FILE" ${ARGN})
  # The run, one item a line, for run_program.cmake: no separator that an argument or an
  # expression could hold.
  set(run "status ${arg_STATUS}\n")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND run "word ${word}\n")
  endforeach()
  string(APPEND run "word $<TARGET_FILE:${arg_PROGRAM}>\n")
  foreach(argument IN LISTS arg_ARGS)
    string(APPEND run "word ${argument}\n")
  endforeach()
  foreach(expression IN LISTS arg_EXPECT)
    string(APPEND run "expect ${expression}\n")
  endforeach()
  foreach(file IN LISTS arg_EXPECT_FILE)
    string(APPEND run "expect-file ${file}\n")
  endforeach()
  if(DEFINED arg_NARROWER_THAN)
    string(APPEND run "narrower-than ${arg_NARROWER_THAN}\n")
  endif()
  set(run_file ${CMAKE_CURRENT_BINARY_DIR}/program-tests/${name}.run)
  file(GENERATE OUTPUT ${run_file} CONTENT "${run}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DNAME=${arg_PROGRAM}" "-DRUN=${run_file}"
                   -P ${ravelhatch_run_program_script}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
