#pragma once

// Which game build the stand-in plays: the identity in its image's header, where the seven
// functions lie with the leading bytes they begin with, and where the image keeps its world
// values. The default is the supported build; a test may make the stand-in play another.

#include <array>
#include <cstdint>
#include <span>

namespace ravelhatch::testing {

struct StandInFunction {
  std::uint64_t rva;
  // The function's first bytes: jmp qword ptr [rip + count - 6] and the rest of the compared
  // bytes; the jump slot follows them.
  std::span<const std::uint8_t> leading_bytes;
};

struct StandInBuild {
  std::uint32_t time_date_stamp;
  std::uint32_t size_of_image;
  // In the order of game::GameFunction.
  std::array<StandInFunction, 7> functions;
  std::uint64_t gate_word_rva;
  std::uint64_t gate_byte_1_rva;
  std::uint64_t gate_byte_2_rva;
  std::uint64_t gate_byte_3_rva;
  std::uint64_t gate_byte_4_rva;
  std::uint64_t focus_object_pointer_rva;
  std::uint64_t object_pool_pointer_rva;
};

// The supported build, as the stand-in plays it by default.
StandInBuild supported_stand_in_build();

}  // namespace ravelhatch::testing
