# cmake -DSOURCE=folder -DTOOLCHAIN=file -DWORK=folder -DDLL=path -P reproducible_dll.cmake
# Configures and builds the plug-in DLL alone once more in another build folder, and fails
# unless the result is byte for byte the DLL of this build: no time stamp, no path of the build
# folder and no image base derived from it may end up in the file.
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja --toolchain ${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=Release -DRAVELHATCH_TESTS=OFF -DRAVELHATCH_SIM=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${WORK} failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target ravelhatch -j 4
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${WORK} failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/ravelhatch.dll ${DLL}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${WORK}/ravelhatch.dll differs from ${DLL}")
endif()
message(STATUS "${WORK}/ravelhatch.dll is byte for byte ${DLL}")
file(REMOVE_RECURSE ${WORK})
