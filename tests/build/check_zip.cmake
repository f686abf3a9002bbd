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

# The text files must be their sources as the build makes them, byte for byte, and those have
# CRLF line ends throughout (Notepad on older Windows shows a file of LF ends as one line).
function(require_text name expected)
  string(REPLACE "\r\n" "" without_crlf "${expected}")
  string(FIND "${without_crlf}" "\n" bare_lf)
  string(FIND "${without_crlf}" "\r" bare_cr)
  if(NOT bare_lf EQUAL -1 OR NOT bare_cr EQUAL -1 OR NOT expected MATCHES "\r\n$")
    message(FATAL_ERROR "the ${name} that the build makes has a line end that is not CRLF")
  endif()
  ravelhatch_file_holds(${unpacked}/${name} "${expected}" holds)
  if(NOT holds)
    message(FATAL_ERROR "${name} in ${ZIP} is not its source as the build makes it, with CRLF "
                        "line ends")
  endif()
endfunction()

ravelhatch_players_text(${SOURCE}/docs/players.md ${VERSION} players_text)
if(NOT players_text MATCHES "^ravelhatch ${VERSION} ")
  message(FATAL_ERROR "README.txt does not name version ${VERSION} at its top")
endif()
require_text(README.txt "${players_text}")
ravelhatch_crlf_text(${SOURCE}/ravelhatch.ini example_ini)
require_text(ravelhatch.ini "${example_ini}")
message(STATUS "${ZIP}: ${entries}")
