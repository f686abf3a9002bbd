# The plug-in library itself, from the room src/plugin and a runtime: the shipped one, or the test
# build's with its seams (tests/support/seams).

# ravelhatch_add_plugin(target RUNTIME source DEF def MAP map [SOURCES more...]): the plug-in
# library with the given runtime and export list. Windows: a DLL that imports only system DLLs,
# with exactly the listed exports by name and ordinal. Native: a shared object exporting the
# same names, for the fast tests under the sanitizers.
function(ravelhatch_add_plugin target)
  cmake_parse_arguments(arg "" "RUNTIME;DEF;MAP" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/src/plugin/exports.cpp ${arg_RUNTIME}
                               ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ravelhatch_plugin)
  set_target_properties(${target} PROPERTIES PREFIX "")
  ravelhatch_warnings(${target})
  if(WIN32)
    # win32_unload.cpp gives back what the static runtime takes when the library is unloaded.
    target_sources(${target} PRIVATE ${arg_DEF} ${PROJECT_BINARY_DIR}/generated/host/version.rc
                                     ${PROJECT_SOURCE_DIR}/src/platform/win32_unload.cpp)
    target_link_options(${target} PRIVATE
      -static -Wl,--wrap=__imp_TlsAlloc -Wl,--no-insert-timestamp -Wl,--image-base=0x6f4c00000 -Wl,--gc-sections
      $<$<CONFIG:Release>:-s>)
  else()
    # The version script plays the part of the .def file: only the listed names are exported.
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${arg_MAP})
    target_link_options(${target} PRIVATE -Wl,--version-script=${arg_MAP})
    # clang links ThreadSanitizer's runtime into programs only: a library leaves its symbols to
    # the program that loads it.
    if(NOT RAVELHATCH_THREAD_SANITIZER)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

