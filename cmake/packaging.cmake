# The release: what a player unzips into the QUOR host's plug-in folder. The install layout is
# flat, and `cmake --build --preset windows --target package` zips it as
# ravelhatch-<version>-win64.zip in the build folder. One install() per file or program: a further
# program of the release is one more install(TARGETS ... RUNTIME DESTINATION .) and one more
# name in ravelhatch_shipped_targets.

include(${PROJECT_SOURCE_DIR}/cmake/players_text.cmake)

set(ravelhatch_shipped_targets ravelhatch ravelhatch-check)
install(TARGETS ravelhatch RUNTIME DESTINATION . ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
# ravelhatch-check installs itself (tools/check).

# The text files with CRLF line ends, made when CMake configures (a change to their sources
# configures again): README.txt is the players' document as text, ravelhatch.ini the example.
set(ravelhatch_release_text ${PROJECT_BINARY_DIR}/release-text)
ravelhatch_players_text(${PROJECT_SOURCE_DIR}/docs/players.md ${PROJECT_VERSION} players_text)
ravelhatch_write_if_changed(${ravelhatch_release_text}/README.txt "${players_text}")
ravelhatch_crlf_text(${PROJECT_SOURCE_DIR}/ravelhatch.ini ini_text)
ravelhatch_write_if_changed(${ravelhatch_release_text}/ravelhatch.ini "${ini_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/docs/players.md ${PROJECT_SOURCE_DIR}/ravelhatch.ini
             ${PROJECT_SOURCE_DIR}/cmake/players_text.cmake)
install(FILES ${ravelhatch_release_text}/ravelhatch.ini ${ravelhatch_release_text}/README.txt
        DESTINATION .)

# The package target builds what the zip holds and nothing else: not `all`, whose test
# programs take minutes, but the shipped programs, built by CPack before it installs them.
set(CMAKE_SKIP_PACKAGE_ALL_DEPENDENCY ON)
list(JOIN ravelhatch_shipped_targets " " shipped)
# (CPackConfig.cmake takes the value as written, so the quotes around the paths are escaped.)
set(CPACK_INSTALL_COMMANDS
    "\\\"${CMAKE_COMMAND}\\\" --build \\\"${PROJECT_BINARY_DIR}\\\" --target ${shipped}")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ravelhatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${RAVELHATCH_RELEASE_NAME})
# The files at the top of the zip, as they go into the plug-in folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
