# cmake -DCPACK=path -DCONFIG=CPackConfig.cmake -DWORK=folder -DZIP=name -DDLL=path
#       -DVERSION=x.y.z -P check_zip.cmake
# Builds the release zip with CPack in WORK (not in the build folder) and fails unless it holds
# exactly ravelhatch.dll (the built one, byte for byte), ravelhatch-check.exe, ravelhatch.ini and
# README.txt, all at its top, with the version in README.txt.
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
file(READ ${unpacked}/README.txt readme)
if(NOT readme MATCHES "ravelhatch ${VERSION}")
  message(FATAL_ERROR "README.txt in ${ZIP} does not name version ${VERSION}")
endif()
message(STATUS "${ZIP}: ${entries}")
