#include "doors/pool_walk.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "doors/cell_position.hpp"
#include "doors/game_layout.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::doors {
namespace {

using game::guarded_read;
using host::cat;
using host::decimal;
using host::fixed;
using host::hex;
using host::model_hash;

struct PoolDescriptor {
  std::uint64_t data = 0;
  std::uint32_t elem = 0;
  std::uint32_t count = 0;
  std::uint64_t flags = 0;
  std::uint32_t mask = 0;
};

struct EntityModel {
  // From the model info: what is matched against the configured models.
  std::uint64_t hash;
  // As stored in the entity's model record; only shown in probe lines.
  std::uint64_t direct_hash;
};

template <typename T>
T field_of(const std::byte* element, std::uint64_t offset) {
  T value;
  std::memcpy(&value, element + offset, sizeof value);
  return value;
}

std::optional<WorldPosition> read_focus_position(const ScanContext& context) {
  const game::MemoryReader& memory = context.doors.memory;
  const auto focus =
      guarded_read<std::uint64_t>(context.image_base + layout::rva::focus_object, memory);
  if (!focus || !layout::above_low_address(*focus)) return std::nullopt;
  const auto position = guarded_read<CellPosition>(*focus + layout::focus_object::position, memory);
  if (!position) return std::nullopt;
  return usable_world_position(*position);
}

// The descriptor's fields, each 0 when it cannot be read; none without a descriptor.
std::optional<PoolDescriptor> read_pool_descriptor(const ScanContext& context) {
  const game::MemoryReader& memory = context.doors.memory;
  const auto pool =
      guarded_read<std::uint64_t>(context.image_base + layout::rva::object_pool, memory);
  if (!pool || !layout::above_low_address(*pool)) return std::nullopt;
  namespace at = layout::object_pool;
  return PoolDescriptor{
      guarded_read<std::uint64_t>(*pool + at::data, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at::elem, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at::count, memory).value_or(0),
      guarded_read<std::uint64_t>(*pool + at::flags, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at::mask, memory).value_or(0),
  };
}

bool pool_is_valid(const PoolDescriptor& pool) {
  namespace limits = layout::limits;
  return layout::at_least_low_address(pool.data) && layout::at_least_low_address(pool.flags) &&
         pool.elem >= limits::min_elem && pool.elem <= limits::max_elem &&
         pool.count >= limits::min_count && pool.count <= limits::max_count;
}

void report_invalid_pool_once(PoolWalkState& walk, const PoolDescriptor& pool) {
  if (walk.pool_reported) return;
  walk.pool_reported = true;
  host::log_warn(cat("object pool looks invalid (data ", hex(pool.data), " elem ", hex(pool.elem),
                     " count ", hex(pool.count), " flags ", hex(pool.flags), ")"));
}

void report_pool_once(PoolWalkState& walk, const PoolDescriptor& pool) {
  if (walk.pool_reported) return;
  walk.pool_reported = true;
  host::log_info(cat("object pool: data ", hex(pool.data), " elem ", hex(pool.elem), " count ",
                     decimal(pool.count), " flags ", hex(pool.flags), " mask ", hex(pool.mask)));
}

// A new pass takes a fresh copy of the flag words; a resumed pass over a pool of the same count
// keeps the copy from its start. False when the flag words cannot be read in full.
bool snapshot_flags_for_pass(PoolWalkState& walk, const PoolDescriptor& pool,
                             const game::MemoryReader& memory) {
  if (walk.scan_cursor != 0 && walk.flag_snapshot.size() == pool.count) return true;
  walk.scan_cursor = 0;
  walk.flag_snapshot.resize(pool.count);
  return game::guarded_read_bytes(pool.flags, walk.flag_snapshot.data(),
                                  walk.flag_snapshot.size() * sizeof(std::uint32_t), memory);
}

bool budget_spent(platform::Instant started, platform::Instant now) {
  const platform::Elapsed walked = platform::elapsed_between(started, now);
  return walked.seconds > 0 || walked.nanoseconds > walk_budget_microseconds * 1000;
}

bool in_list(const std::vector<std::uint64_t>& list, std::uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::optional<EntityModel> read_entity_model(const DoorContext& context, std::uint64_t entity) {
  const game::MemoryReader& memory = context.memory;
  const auto record = guarded_read<std::uint64_t>(entity + layout::entity::model_record, memory);
  if (!record || !layout::at_least_low_address(*record)) return std::nullopt;
  const auto model_id =
      guarded_read<std::uint32_t>(*record + layout::model_record::model_id, memory);
  if (!model_id) return std::nullopt;
  const std::uint64_t direct_hash =
      guarded_read<std::uint64_t>(*record + layout::model_record::direct_hash, memory).value_or(0);
  const std::uint64_t info = context.functions.get_model_info_by_id(*model_id);
  if (!layout::at_least_low_address(info)) return std::nullopt;
  const auto hash = guarded_read<std::uint64_t>(info + layout::model_info::model_hash, memory);
  if (!hash) return std::nullopt;
  return EntityModel{*hash, direct_hash};
}

// One pass, or the part of it that one scan gets through.
class PassWalk {
 public:
  PassWalk(const ScanContext& context, const PoolDescriptor& pool, const WorldPosition& focus)
      : context_(context),
        walk_(context.walk),
        pool_(pool),
        focus_(focus),
        radius_squared_(context.doors.settings.radius * context.doors.settings.radius) {}

  void run() {
    const platform::Instant started = context_.clock.now();
    walk_.chunk_buffer.resize(std::size_t{pool_.elem} * chunk_slots);
    std::uint64_t pos = walk_.scan_cursor < pool_.count ? walk_.scan_cursor : 0;
    walk_.scan_cursor = 0;

    while (pos < pool_.count) {
      // Tested only here: a chunk that has been read is always finished.
      if (budget_spent(started, context_.clock.now())) {
        walk_.scan_cursor = pos;
        return;
      }
      const std::uint64_t next = pos + std::min<std::uint64_t>(pool_.count - pos, chunk_slots);
      if (any_live(pos, next) && read_chunk(pos, next)) {
        for (std::uint64_t slot = pos; slot < next; ++slot) {
          if (examine_slot(slot, pos) == Outcome::end_of_scan) return;
        }
      }
      pos = next;
    }
  }

 private:
  enum class Outcome { go_on, end_of_scan };

  bool live(std::uint64_t slot) const {
    return (walk_.flag_snapshot[slot] & pool_.mask) == pool_.mask;
  }

  bool any_live(std::uint64_t first, std::uint64_t end) const {
    for (std::uint64_t slot = first; slot < end; ++slot) {
      if (live(slot)) return true;
    }
    return false;
  }

  // The chunk's elements with one guarded read; a chunk that cannot be read in full is skipped.
  bool read_chunk(std::uint64_t first, std::uint64_t end) {
    return game::guarded_read_bytes(pool_.data + first * pool_.elem, walk_.chunk_buffer.data(),
                                    static_cast<std::size_t>((end - first) * pool_.elem),
                                    context_.doors.memory);
  }

  // Any failed test skips the slot without a word.
  Outcome examine_slot(std::uint64_t slot, std::uint64_t chunk_start) {
    if (!live(slot)) return Outcome::go_on;
    const std::byte* element = walk_.chunk_buffer.data() + (slot - chunk_start) * pool_.elem;
    if (!layout::above_low_address(field_of<std::uint64_t>(element, layout::entity::first_word))) {
      return Outcome::go_on;
    }
    const std::optional<WorldPosition> position =
        usable_world_position(field_of<CellPosition>(element, layout::entity::position));
    if (!position) return Outcome::go_on;
    const float distance_squared = squared_distance(focus_, *position);
    // A NaN fails this test too.
    if (!(distance_squared <= radius_squared_)) return Outcome::go_on;

    const std::uint64_t entity = pool_.data + slot * pool_.elem;
    const std::optional<EntityModel> model = read_entity_model(context_.doors, entity);
    if (!model) return Outcome::go_on;
    const float distance = std::sqrt(distance_squared);
    probe_once(entity, *model, distance);

    if (!in_list(context_.doors.settings.models, model->hash)) return Outcome::go_on;
    handle_door(context_.doors, entity, distance, model->hash);
    ++handled_;
    // The next scan starts a new pass at slot 0.
    return handled_ >= context_.doors.settings.max_doors ? Outcome::end_of_scan : Outcome::go_on;
  }

  void probe_once(std::uint64_t entity, const EntityModel& model, float distance) {
    if (!context_.doors.settings.probe || in_list(walk_.probed_models, model.hash) ||
        walk_.probed_models.size() >= most_probed_models) {
      return;
    }
    walk_.probed_models.push_back(model.hash);
    const game::MemoryReader& memory = context_.doors.memory;
    const std::uint32_t component_id =
        guarded_read<std::uint32_t>(entity + layout::entity::door_component_id, memory).value_or(0);
    const std::uint64_t component = context_.doors.functions.get_door_comp(component_id);
    int type = -1;
    if (layout::above_low_address(component)) {
      if (const auto read = guarded_read<std::uint8_t>(
              component + layout::door_component::component_type, memory)) {
        type = *read;
      }
    }
    host::log_info(cat("probe: model ", model_hash(model.hash), " (direct ",
                       model_hash(model.direct_hash), ") entity ", hex(entity), " dist ",
                       fixed(distance, 2), " door_comp ", hex(component), " type ", decimal(type)));
  }

  const ScanContext& context_;
  PoolWalkState& walk_;
  const PoolDescriptor pool_;
  const WorldPosition focus_;
  const float radius_squared_;
  std::uint64_t handled_ = 0;
};

}  // namespace

void scan_doors(const ScanContext& context) {
  const std::optional<WorldPosition> focus = read_focus_position(context);
  if (!focus) return;
  const std::optional<PoolDescriptor> pool = read_pool_descriptor(context);
  if (!pool) return;
  if (!pool_is_valid(*pool)) {
    report_invalid_pool_once(context.walk, *pool);
    return;
  }
  if (!snapshot_flags_for_pass(context.walk, *pool, context.doors.memory)) return;
  report_pool_once(context.walk, *pool);
  PassWalk(context, *pool, *focus).run();
}

}  // namespace ravelhatch::doors
