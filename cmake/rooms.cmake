# The rooms of the plug-in and the arrows between them, declared once.
#
# ravelhatch_room(name SOURCES files... [USES rooms...]): the room src/<name>/ as the static
# library ravelhatch_<name>, linked to the libraries of the rooms it uses, which must be declared
# before it. Its sources include headers as "room/file.hpp". Its include root is a folder of the
# build with a forwarding header for each header of the rooms it can reach (itself, the rooms it
# uses and what those reach, since their headers include their own arrows), so that a header of
# any other room is not found; the forwarding headers name the real file, so that diagnostics
# point into src/. Which of them a file includes directly is the test rooms.arrows's to check
# (see check_room_includes.cmake).
function(ravelhatch_room name)
  cmake_parse_arguments(arg "" "" "SOURCES;USES" ${ARGN})
  get_property(declared GLOBAL PROPERTY RAVELHATCH_ROOMS)
  set(reach ${name})
  foreach(used IN LISTS arg_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "room ${name} uses ${used}, which is not declared before it")
    endif()
    get_property(used_reach GLOBAL PROPERTY RAVELHATCH_ROOM_REACH_${used})
    list(APPEND reach ${used_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)

  set(root ${PROJECT_BINARY_DIR}/rooms/${name})
  foreach(room IN LISTS reach)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
         ${PROJECT_SOURCE_DIR}/src/${room}/*.hpp ${PROJECT_SOURCE_DIR}/src/${room}/*.h)
    foreach(header IN LISTS headers)
      file(GENERATE OUTPUT ${root}/${header}
           CONTENT "// Room ${name} reaches room ${room}.\n#include \"${PROJECT_SOURCE_DIR}/src/${header}\"\n")
    endforeach()
  endforeach()

  add_library(ravelhatch_${name} STATIC ${arg_SOURCES})
  target_include_directories(ravelhatch_${name} PUBLIC ${root})
  foreach(used IN LISTS arg_USES)
    target_link_libraries(ravelhatch_${name} PUBLIC ravelhatch_${used})
  endforeach()
  ravelhatch_warnings(ravelhatch_${name})

  set_property(GLOBAL APPEND PROPERTY RAVELHATCH_ROOMS ${name})
  set_property(GLOBAL PROPERTY RAVELHATCH_ROOM_USES_${name} ${arg_USES})
  set_property(GLOBAL PROPERTY RAVELHATCH_ROOM_REACH_${name} ${reach})
endfunction()

# The declared rooms, in the order of their declaration.
function(ravelhatch_rooms out)
  get_property(rooms GLOBAL PROPERTY RAVELHATCH_ROOMS)
  set(${out} ${rooms} PARENT_SCOPE)
endfunction()

# The arrows as one argument for check_room_includes.cmake: "room=used,used|room=...".
function(ravelhatch_room_arrows out)
  get_property(rooms GLOBAL PROPERTY RAVELHATCH_ROOMS)
  set(arrows)
  foreach(room IN LISTS rooms)
    get_property(uses GLOBAL PROPERTY RAVELHATCH_ROOM_USES_${room})
    string(REPLACE ";" "," uses "${uses}")
    list(APPEND arrows "${room}=${uses}")
  endforeach()
  string(REPLACE ";" "|" arrows "${arrows}")
  set(${out} "${arrows}" PARENT_SCOPE)
endfunction()
