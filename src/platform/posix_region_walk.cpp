// The walk over the own process's regions on POSIX, from one pass over /proc/self/maps.

#include <memory>

#include "platform/platform.hpp"
#include "platform/posix_file_descriptor.hpp"
#include "platform/proc_maps.hpp"

namespace ravelhatch::platform {

// The map stays open, so that the walk reads on where it stopped.
struct RegionWalk::State {
  explicit State(std::uint64_t from) : walk(maps, from) {}
  OwnMapsFile maps;
  maps::MapsWalk walk;
};

RegionWalk::RegionWalk(std::uint64_t from) : state_(std::make_unique<State>(from)) {}
RegionWalk::~RegionWalk() = default;
RegionWalk::RegionWalk(RegionWalk&&) noexcept = default;
RegionWalk& RegionWalk::operator=(RegionWalk&&) noexcept = default;

std::optional<MemoryRegion> RegionWalk::next() { return state_->walk.next(); }

}  // namespace ravelhatch::platform
