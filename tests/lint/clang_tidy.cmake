# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DFOLDER=src/doors -DRUN_CLANG_TIDY=... -DCLANG_TIDY=...
#       -DJOBS=n -P clang_tidy.cmake
# Runs clang-tidy over the files of FOLDER (a folder of the project, relative to SOURCE_DIR) in
# BUILD_DIR's compile commands, reporting findings in the project's own headers too; fails on
# any, and when no file of FOLDER is found (a lint of nothing would pass). JOBS files at a time;
# ctest runs the folders side by side.
#
# GCC builds the native tree with -fno-gnu-unique, which clang does not know and on which
# clang-tidy stops; the checked copy of the compile commands lacks it. The flag only keeps
# symbols unique at run time, so it changes nothing clang-tidy looks at.
file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(REPLACE " -fno-gnu-unique" "" commands "${commands}")
# A copy per folder: the folders' runs write at the same time.
string(REPLACE "/" "." folder_name "${FOLDER}")
set(tidy_dir "${BUILD_DIR}/clang-tidy/${folder_name}")
file(WRITE "${tidy_dir}/compile_commands.json" "${commands}")

string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_pattern "${SOURCE_DIR}")
set(project_folders "${source_pattern}/(src|tests|tools|bench|fuzz)/")
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" folder_pattern "${FOLDER}")
set(checked_files "${source_pattern}/${folder_pattern}/")
string(REGEX MATCHALL "\"file\": \"${checked_files}[^\"]+\"" folder_files "${commands}")
list(LENGTH folder_files file_count)
if(file_count EQUAL 0)
  message(FATAL_ERROR "no file of ${FOLDER} in ${BUILD_DIR}/compile_commands.json")
endif()

execute_process(
  COMMAND "${RUN_CLANG_TIDY}" -quiet -clang-tidy-binary "${CLANG_TIDY}" -p "${tidy_dir}"
          -j "${JOBS}" "-header-filter=^${project_folders}" "^${checked_files}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  # run-clang-tidy always asks for colours and echoes each command: keep only the findings.
  string(ASCII 27 escape)
  string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" output "${output}")
  string(REGEX REPLACE "[^\n]*${CLANG_TIDY}[^\n]*-p=[^\n]*\n" "" output "${output}")
  string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" output "${output}")
  message("${output}")
  message(FATAL_ERROR "clang-tidy reported findings in the ${file_count} files of ${FOLDER}")
endif()
message(STATUS "clang-tidy: no findings in the ${file_count} files of ${FOLDER}")
