# Runs one program once and checks its exit status and its output, for ctest:
#   cmake -DNAME=<program name> -DCOMMAND=<program words> -DARGS=<arguments>
#         -DSTATUS=<exit status> -DEXPECT=<regular expressions> -P run_program.cmake
# Words, arguments and expressions are separated by "|", so that a list survives the command
# line. Every expression must match the output (stdout and stderr together).
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" expressions "${EXPECT}")
execute_process(COMMAND ${command} ${arguments}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(output "${output}${errors}")
message("${output}")
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${NAME} ended with status '${status}'; expected ${STATUS}")
endif()
foreach(expression IN LISTS expressions)
  if(NOT output MATCHES "${expression}")
    message(FATAL_ERROR "the output does not match '${expression}'")
  endif()
endforeach()
