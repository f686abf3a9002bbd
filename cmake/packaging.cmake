# The release: what a player unzips into the QUOR host's plug-in folder. The install layout is
# flat, and `cmake --build --preset windows --target package` zips it as
# ravelhatch-<version>-win64.zip in the build folder. One install() per file or program: a further
# program of the release is one more install(TARGETS ... RUNTIME DESTINATION .).

install(TARGETS ravelhatch RUNTIME DESTINATION . ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/ravelhatch.ini DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ravelhatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${RAVELHATCH_RELEASE_NAME})
# The files at the top of the zip, as they go into the plug-in folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
