# cmake -DROOMS=<cmake/rooms.cmake> -P rooms_uses_fixture.cmake: declares rooms as src/ does, the
# last of them without a room it sees through the headers of the room it uses; the declaration
# must refuse it, in words, for the test rooms.uses_fixture.
cmake_minimum_required(VERSION 3.25)
include(${ROOMS})
ravelhatch_declare_room_uses(lower)
ravelhatch_declare_room_uses(upper lower)
ravelhatch_declare_room_uses(roof upper lower)
ravelhatch_declare_room_uses(attic roof upper)
message(STATUS "attic was declared without lower")

