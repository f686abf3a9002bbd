# cmake -DCPACK=path -DCONFIG=CPackConfig.cmake -DWORK=folder -DZIP=name -DDLL=path
#       -DVERSION=x.y.z -DSOURCE=source-folder -P check_zip.cmake
# Builds the release zip with CPack in WORK (not in the build folder) and fails unless it holds
# exactly ravelhatch.dll (the built one, byte for byte), ravelhatch-check.exe, ravelhatch.ini and
# README.txt, all at its top; README.txt must be the players' document as text with the version,
# and README.txt and ravelhatch.ini must have CRLF line ends throughout.
include(${SOURCE}/cmake/players_text.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(zip ${WORK}/${ZIP})
if(NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack made no ${ZIP}:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(REPLACE "\r" "" listing "${listing}")
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
list(SORT entries)
if(NOT entries STREQUAL "README.txt;ravelhatch-check.exe;ravelhatch.dll;ravelhatch.ini")
  message(FATAL_ERROR "${ZIP} holds [${entries}]; expected README.txt, ravelhatch-check.exe, "
                      "ravelhatch.dll and ravelhatch.ini")
endif()

set(unpacked ${WORK}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/ravelhatch.dll ${DLL}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the ravelhatch.dll in ${ZIP} is not the built ${DLL}")
endif()

# Notepad on older Windows shows a file of LF line ends as one line.
function(require_crlf name text)
  string(REPLACE "\r\n" "" without_crlf "${text}")
  string(FIND "${without_crlf}" "\n" bare_lf)
  string(FIND "${without_crlf}" "\r" bare_cr)
  if(NOT bare_lf EQUAL -1 OR NOT bare_cr EQUAL -1 OR NOT text MATCHES "\r\n$")
    message(FATAL_ERROR "${name} in ${ZIP} has a line end that is not CRLF")
  endif()
endfunction()

file(READ ${unpacked}/README.txt readme)
require_crlf(README.txt "${readme}")
if(NOT readme MATCHES "^ravelhatch ${VERSION} ")
  message(FATAL_ERROR "README.txt in ${ZIP} does not name version ${VERSION} at its top")
endif()
ravelhatch_players_text(${SOURCE}/docs/players.md ${VERSION} players_text)
if(NOT readme STREQUAL players_text)
  message(FATAL_ERROR "README.txt in ${ZIP} is not docs/players.md as text")
endif()

file(READ ${unpacked}/ravelhatch.ini ini)
require_crlf(ravelhatch.ini "${ini}")
ravelhatch_crlf_text(${SOURCE}/ravelhatch.ini example_ini)
if(NOT ini STREQUAL example_ini)
  message(FATAL_ERROR "ravelhatch.ini in ${ZIP} is not the example ravelhatch.ini")
endif()
message(STATUS "${ZIP}: ${entries}")
