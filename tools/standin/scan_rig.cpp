#include "standin/scan_rig.hpp"

#include <stdexcept>
#include <utility>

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

doors::ScanCall ScanRig::call() {
  return {scan_state,
          {memory_, *regions},
          *slice_clock,
          slice_clock->now(),
          doors::StopRequest(stop_requested),
          block_reads ? doors::CallReads::in_blocks : doors::CallReads::one_by_one};
}

doors::DoorContext ScanRig::door_context(doors::ScanCall& call) {
  return call.door_context(settings, binding_->functions, vocab::Seconds(now));
}

void ScanRig::scan() { call().scan(settings, *binding_, vocab::Seconds(now)); }

bool ScanRig::interval_call() {
  doors::ScanCall made = call();
  if (!made.judge_world(*binding_).ready) return false;
  made.scan(settings, *binding_, vocab::Seconds(now));
  return true;
}

std::uint64_t ScanRig::pass(std::uint64_t most_calls) {
  std::uint64_t calls = 0;
  do {
    scan();
    ++calls;
  } while (scan_state.pass_under_way() && calls < most_calls);
  return calls;
}

}  // namespace ravelhatch::standin
