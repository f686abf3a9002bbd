#include "standin/scan_rig.hpp"

#include <stdexcept>
#include <utility>

#include "game/world_gate.hpp"
#include "standin/binding_at_once.hpp"

namespace ravelhatch::standin {

ScanRig::ScanRig(const game::MemoryReader& memory, GameOptions options)
    : game(std::move(options)), memory_(memory) {
  const std::uint64_t base = game.image_base();
  binding_ = bind_game_image(
      [base] {
        return std::optional<host::TargetImageAnswer>({0, base});
      },
      {memory_, game::process_regions()});
  if (!binding_) throw std::runtime_error("the stand-in image does not bind");
}

doors::DoorContext ScanRig::door_context(const game::MemoryReader& reader) {
  return {settings,    binding_->functions, door_records,
          door_events, vocab::Seconds(now), game::GameMemory{reader, game::process_regions()}};
}

void ScanRig::scan() {
  if (!block_reads) {
    scan_through(memory_);
    return;
  }
  const game::BlockReader blocks(read_blocks, memory_, game::process_regions());
  scan_through(blocks);
}

void ScanRig::interval_call() {
  const game::BlockReader blocks(read_blocks, memory_, game::process_regions());
  (void)game::read_gate_values(binding_->image_base, binding_->functions.build(), blocks);
  scan_through(blocks);
}

std::uint64_t ScanRig::pass(std::uint64_t most_calls) {
  std::uint64_t calls = 0;
  do {
    scan();
    ++calls;
  } while (walk.pass_unfinished() && calls < most_calls);
  return calls;
}

void ScanRig::scan_through(const game::MemoryReader& reader) {
  doors::scan_doors(
      doors::ScanContext{door_context(reader), binding_->image_base, walk, *slice_clock});
}

}  // namespace ravelhatch::standin
