# ravelhatch_program_test(name PROGRAM target STATUS status [ARGS arguments...]
#                         [EXPECT expressions...]): a ctest entry that runs one of the project's
# programs (under the cross-compiling emulator where there is one) as a player would, and checks
# its exit status and that every expression matches its output. Further test properties are set
# by the caller.
set(ravelhatch_run_program_script ${CMAKE_CURRENT_LIST_DIR}/run_program.cmake)
function(ravelhatch_program_test name)
  cmake_parse_arguments(arg "" "PROGRAM;STATUS" "ARGS;EXPECT" ${ARGN})
  set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${arg_PROGRAM}>)
  # Words, arguments and expressions travel separated by "|", so that a list survives the
  # command line.
  list(JOIN command "|" command)
  list(JOIN arg_ARGS "|" arguments)
  list(JOIN arg_EXPECT "|" expressions)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DNAME=${arg_PROGRAM}" "-DCOMMAND=${command}"
                   "-DARGS=${arguments}" "-DSTATUS=${arg_STATUS}" "-DEXPECT=${expressions}"
                   -P ${ravelhatch_run_program_script}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
