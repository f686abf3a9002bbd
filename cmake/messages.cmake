# ravelhatch_message_regex(ID OUT_VAR [VALUE...]): a regular expression for the log line of
# message ID of the plug-in's table of messages (src/host/messages.hpp), without the
# "[ravelhatch] " before it: the message's text, escaped, with each placeholder replaced by the
# next VALUE, itself a regular expression, or by ".*" once the VALUEs are used up.

set(ravelhatch_messages_file ${CMAKE_CURRENT_LIST_DIR}/../src/host/messages.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ravelhatch_messages_file})

function(ravelhatch_message_regex id out_var)
  file(READ "${ravelhatch_messages_file}" table)
  string(FIND "${table}" ".id = MessageId::${id}," at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the table of messages has no message '${id}'")
  endif()
  string(SUBSTRING "${table}" ${at} -1 entry)
  # The text: one string literal, or several that the compiler joins.
  if(NOT entry MATCHES "\\.text = (\"[^\"]*\"([ \n]+\"[^\"]*\")*),")
    message(FATAL_ERROR "message '${id}' has no text that CMake can read")
  endif()
  string(REGEX REPLACE "\"[ \n]+\"" "" text "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${text}")

  string(ASCII 30 value_mark)
  string(REPLACE "{}" "${value_mark}" text "${text}")
  foreach(special "\\" "." "*" "+" "?" "^" "$" "(" ")" "[" "]" "|" "{" "}")
    string(REPLACE "${special}" "\\${special}" text "${text}")
  endforeach()
  foreach(value IN LISTS ARGN)
    string(FIND "${text}" "${value_mark}" mark)
    if(mark EQUAL -1)
      message(FATAL_ERROR "message '${id}' has fewer placeholders than values")
    endif()
    string(SUBSTRING "${text}" 0 ${mark} before)
    math(EXPR after "${mark} + 1")
    string(SUBSTRING "${text}" ${after} -1 rest)
    set(text "${before}${value}${rest}")
  endforeach()
  string(REPLACE "${value_mark}" ".*" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
