# Holds an example of docs/checker.md to what the checker answers: runs the command of the example
# in the folder of the sample game files, as a pipe of 80 columns, and compares its output with
# the example's lines, out of their indent, between the command and `$ echo $?`.
#   cmake -DDOCUMENT=<checker.md> -DCOMMAND_LINE=<the example's command> "-DRUN=<words>"
#         -P document_example.cmake
# RUN is the command to run, the emulator's words first, as a list.
execute_process(COMMAND ${RUN} OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
string(REPLACE "\r" "" answer "${answer}")

file(READ "${DOCUMENT}" document)
set(start_line "    $ ${COMMAND_LINE}\n")
string(FIND "${document}" "${start_line}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DOCUMENT} has no example of '$ ${COMMAND_LINE}'")
endif()
string(LENGTH "${start_line}" start_length)
math(EXPR first "${start} + ${start_length}")
string(SUBSTRING "${document}" ${first} -1 rest)
string(FIND "${rest}" "    $ echo $?" end)
string(SUBSTRING "${rest}" 0 ${end} example)
# Out of its indent: plain replacements, since a regular expression's ^ would match again after
# each replacement.
string(REPLACE "\n    " "\n" example "\n${example}")
string(SUBSTRING "${example}" 1 -1 example)

if(NOT example STREQUAL answer)
  string(REPLACE "\n" "\n    " indented "    ${answer}")
  string(REPLACE "\n    \n" "\n\n" indented "${indented}")
  message(FATAL_ERROR "${DOCUMENT}'s example of '$ ${COMMAND_LINE}' differs from what the "
                      "checker answers; the answer, to paste under it:\n${indented}")
endif()
