# Cross-compiles for 64-bit Windows with clang and lld instead of GCC, against the same mingw-w64
# runtime and the libstdc++ of Debian's posix mingw-w64 GCC, so that code only one of the two
# compilers accepts is caught.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang does not recognise Debian's GCC folder (its name carries a "-posix" suffix), so the
# posix GCC names its own folder, which holds its libstdc++ headers and its libraries.
execute_process(COMMAND ${triple}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc_file OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE libgcc_status)
if(NOT libgcc_status EQUAL 0 OR NOT EXISTS "${libgcc_file}")
  message(FATAL_ERROR "${triple}-g++-posix not found; install g++-mingw-w64-x86-64-posix")
endif()
get_filename_component(mingw_gcc_dir "${libgcc_file}" DIRECTORY)
set(libstdcxx_includes "${mingw_gcc_dir}/include/c++")
if(NOT EXISTS "${libstdcxx_includes}/mutex")
  message(FATAL_ERROR "no libstdc++ headers in ${libstdcxx_includes}")
endif()
# Thread-local variables as GCC's mingw-w64 libstdc++ has them (emulated; std::call_once uses
# them).
set(CMAKE_C_FLAGS_INIT "-femulated-tls")
set(CMAKE_CXX_FLAGS_INIT
    "-femulated-tls -isystem ${libstdcxx_includes} -isystem ${libstdcxx_includes}/${triple} -isystem ${libstdcxx_includes}/backward")
# lld links, with GCC's libraries; -pthread adds the posix threads library that GCC's posix
# driver links on its own (every program and the DLL link statically, so it imports nothing).
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -pthread -L${mingw_gcc_dir}")
endforeach()
