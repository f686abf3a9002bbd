#include "standin/scan_rig.hpp"

#include <stdexcept>
#include <utility>

#include "game/world_gate.hpp"
#include "standin/binding_at_once.hpp"

namespace ravelhatch::standin {

ScanRig::ScanRig(const game::MemoryReader& memory, GameOptions options)
    : game(std::move(options)), memory_(memory) {
  // This is 0 when the options ask for no image, and there is then nothing to bind.
  const std::uint64_t base = game.image_base();
  binding_ = bind_game_image(
      [base] {
        return std::optional<host::TargetImageAnswer>({0, base});
      },
      {memory_, game::process_regions()});
  if (!binding_) throw std::runtime_error("the stand-in image does not bind");
}

doors::DoorContext ScanRig::door_context(game::BlockReader& reads) {
  return {settings,
          binding_->functions,
          door_records,
          door_events,
          vocab::Seconds(now),
          game::CallMemory{reads, *regions},
          doors::StopRequest(stop_requested)};
}

void ScanRig::scan() {
  doors::Slice slice(*slice_clock, slice_clock->now(), doors::StopRequest(stop_requested));
  if (!block_reads) {
    game::BlockReader reads(memory_);
    scan_through(reads, slice);
    return;
  }
  game::BlockReader reads(read_room, memory_, *regions);
  scan_through(reads, slice);
}

bool ScanRig::interval_call() {
  doors::Slice slice(*slice_clock, slice_clock->now(), doors::StopRequest(stop_requested));
  game::BlockReader blocked(read_room, memory_, *regions);
  game::BlockReader straight(memory_);
  // One reference picks the reader, so the gate and the scan go through the same one.
  game::BlockReader& reads = block_reads ? blocked : straight;
  const game::GameBuild& build = binding_->functions.build();
  if (!game::world_is_ready(game::read_gate_values(binding_->image_base(), build, reads), build)) {
    walk.pass.end();
    return false;
  }
  scan_through(reads, slice);
  return true;
}

std::uint64_t ScanRig::pass(std::uint64_t most_calls) {
  std::uint64_t calls = 0;
  // The test comes after the call, since it is the first call that gets a pass under way; even
  // with most_calls at 0 one scan runs.
  do {
    scan();
    ++calls;
  } while (walk.pass.under_way() && calls < most_calls);
  return calls;
}

void ScanRig::scan_through(game::BlockReader& reads, doors::Slice& slice) {
  doors::scan_doors(doors::ScanContext{door_context(reads), binding_->image_base(), walk, slice});
}

}  // namespace ravelhatch::standin
