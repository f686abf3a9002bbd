# The rooms of the plug-in and the arrows between them, declared once.
#
# ravelhatch_room(name SOURCES files... [USES rooms...]): the room src/<name>/ as the static
# library ravelhatch_<name>, linked to the libraries of the rooms it uses, which must be declared
# before it. Its sources include headers as "room/file.hpp". A room declares every room its files
# use, the ones it sees only through another room's headers too, so it declares everything that
# each room it uses declares (checked here, in words). Its include root is a folder of the build
# with a forwarding header for each header of itself and of the rooms it declares, and nothing
# else: the roots of the rooms it uses hold no more than that, so that the compiler finds no
# header of a room it does not declare. The forwarding headers name the real file, so that
# diagnostics point into src/. The test rooms.arrows (check_room_includes.cmake) checks the same
# arrows on each file's own includes, headers that no source compiles among them, and what the
# compiler does not see: an include by a relative path, of tests/ or tools/, or of a bare name.
function(ravelhatch_room name)
  cmake_parse_arguments(arg "" "" "SOURCES;USES" ${ARGN})
  ravelhatch_declare_room_uses(${name} ${arg_USES})

  set(root ${PROJECT_BINARY_DIR}/rooms/${name})
  set(forwarded)
  foreach(room IN ITEMS ${name} ${arg_USES})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
         ${PROJECT_SOURCE_DIR}/src/${room}/*.hpp ${PROJECT_SOURCE_DIR}/src/${room}/*.h)
    foreach(header IN LISTS headers)
      file(GENERATE OUTPUT ${root}/${header}
           CONTENT "// Room ${name} uses room ${room}.\n#include \"${PROJECT_SOURCE_DIR}/src/${header}\"\n")
    endforeach()
    list(APPEND forwarded ${headers})
  endforeach()
  # A forwarding header left from an earlier declaration would still be found: remove it.
  file(GLOB_RECURSE left RELATIVE ${root} ${root}/*)
  foreach(header IN LISTS left)
    if(NOT header IN_LIST forwarded)
      file(REMOVE ${root}/${header})
    endif()
  endforeach()

  add_library(ravelhatch_${name} STATIC ${arg_SOURCES})
  target_include_directories(ravelhatch_${name} PUBLIC ${root})
  foreach(used IN LISTS arg_USES)
    target_link_libraries(ravelhatch_${name} PUBLIC ravelhatch_${used})
  endforeach()
  ravelhatch_warnings(ravelhatch_${name})
endfunction()

# ravelhatch_declare_room_uses(name used...): records the arrows of room `name`, after checking
# that each room it uses is declared before it and that it declares what those rooms declare.
# Plain CMake, so that a script can try it (tests/lint).
function(ravelhatch_declare_room_uses name)
  get_property(declared GLOBAL PROPERTY RAVELHATCH_ROOMS)
  foreach(used IN LISTS ARGN)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "room ${name} uses ${used}, which is not declared before it")
    endif()
    get_property(used_uses GLOBAL PROPERTY RAVELHATCH_ROOM_USES_${used})
    foreach(below IN LISTS used_uses)
      if(NOT below IN_LIST ARGN)
        message(FATAL_ERROR "room ${name} uses ${used}, which uses ${below}: declare ${below} "
                            "among the rooms ${name} uses, since the headers of ${used} may "
                            "include those of ${below}")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY RAVELHATCH_ROOMS ${name})
  set_property(GLOBAL PROPERTY RAVELHATCH_ROOM_USES_${name} ${ARGN})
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
