#include "doors/pool_walk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "doors/cell_position.hpp"
#include "game/field_of.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::doors {
namespace {

using game::field_of;
using game::guarded_read;
using host::decimal;
using host::fixed;
using host::hex;
using host::MessageId;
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

const game::GameBuild& build_of(const ScanContext& context) {
  return context.doors.functions.build();
}

std::optional<WorldPosition> read_focus_position(const ScanContext& context) {
  const game::MemoryReader& memory = context.doors.memory.reader;
  const game::GameBuild& build = build_of(context);
  const auto focus =
      guarded_read<std::uint64_t>(context.image_base + build.world.focus_object.offset, memory);
  if (!focus || !build.world.focus_object.admits(*focus)) return std::nullopt;
  const auto position = guarded_read<CellPosition>(*focus + build.focus_object.position, memory);
  if (!position) return std::nullopt;
  return usable_world_position(*position, build);
}

// The descriptor's fields, each 0 when it cannot be read; none without a descriptor. All of
// them come from one read of the descriptor; only when that fails is each field read alone.
std::optional<PoolDescriptor> read_pool_descriptor(const ScanContext& context) {
  const game::MemoryReader& memory = context.doors.memory.reader;
  const game::GameBuild& build = build_of(context);
  const auto pool =
      guarded_read<std::uint64_t>(context.image_base + build.world.object_pool.offset, memory);
  if (!pool || !build.world.object_pool.admits(*pool)) return std::nullopt;
  const game::PoolDescriptorLayout& at = build.object_pool;
  std::array<std::byte, game::pool_descriptor_capacity> whole;
  if (game::guarded_read_bytes(*pool, whole.data(), at.read_bytes(), memory)) {
    return PoolDescriptor{
        field_of<std::uint64_t>(whole.data(), at.data.offset),
        field_of<std::uint32_t>(whole.data(), at.elem),
        field_of<std::uint32_t>(whole.data(), at.count),
        field_of<std::uint64_t>(whole.data(), at.flags.offset),
        field_of<std::uint32_t>(whole.data(), at.mask),
    };
  }
  return PoolDescriptor{
      guarded_read<std::uint64_t>(*pool + at.data.offset, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at.elem, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at.count, memory).value_or(0),
      guarded_read<std::uint64_t>(*pool + at.flags.offset, memory).value_or(0),
      guarded_read<std::uint32_t>(*pool + at.mask, memory).value_or(0),
  };
}

bool pool_is_valid(const PoolDescriptor& pool, const game::GameBuild& build) {
  const game::PlausibilityLimits& limits = build.limits;
  return build.object_pool.data.admits(pool.data) && build.object_pool.flags.admits(pool.flags) &&
         pool.elem >= limits.min_elem && pool.elem <= limits.max_elem &&
         pool.count >= limits.min_count && pool.count <= limits.max_count;
}

void report_invalid_pool_once(PoolWalkState& walk, const PoolDescriptor& pool) {
  if (walk.pool_reported) return;
  walk.pool_reported = true;
  host::log<MessageId::pool_invalid>(hex(pool.data), hex(pool.elem), hex(pool.count),
                                     hex(pool.flags));
}

void report_pool_once(PoolWalkState& walk, const PoolDescriptor& pool) {
  if (walk.pool_reported) return;
  walk.pool_reported = true;
  host::log<MessageId::pool_found>(hex(pool.data), hex(pool.elem), decimal(pool.count),
                                   hex(pool.flags), hex(pool.mask));
}

// A new pass takes a fresh copy of the flag words; a resumed pass over a pool of the same count
// keeps the copy from its start. False when the flag words cannot be read in full.
bool snapshot_flags_for_pass(PoolWalkState& walk, const PoolDescriptor& pool,
                             const game::MemoryReader& memory) {
  if (walk.scan_cursor != 0 && walk.flag_snapshot.size() == pool.count) return true;
  walk.scan_cursor = 0;
  walk.model_hashes.clear();
  walk.flag_snapshot.resize(pool.count);
  // In pieces of at most one chunk's bytes, so that no read of a large pool costs more than a
  // chunk read.
  const std::uint64_t total = std::uint64_t{pool.count} * sizeof(std::uint32_t);
  auto* destination = reinterpret_cast<std::byte*>(walk.flag_snapshot.data());
  for (std::uint64_t done = 0; done < total; done += chunk_bytes) {
    const std::uint64_t piece = std::min(total - done, chunk_bytes);
    if (!game::guarded_read_bytes(pool.flags + done, destination + done,
                                  static_cast<std::size_t>(piece), memory)) {
      return false;
    }
  }
  return true;
}

bool budget_spent(platform::Instant started, platform::Instant now) {
  const platform::Elapsed walked = platform::elapsed_between(started, now);
  return walked.seconds > 0 || walked.nanoseconds > slice_microseconds * 1000;
}

bool in_list(const std::vector<std::uint64_t>& list, std::uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

struct ModelIdentity {
  std::uint32_t model_id;
  std::uint64_t direct_hash;
};

// The model id and the direct hash of a model record, adjacent in it, with one read; only when
// that fails each alone, as without the other. None when the model id cannot be read.
std::optional<ModelIdentity> read_model_identity(std::uint64_t record,
                                                 const game::ModelRecordLayout& at,
                                                 const game::MemoryReader& memory) {
  std::array<std::byte, game::model_identity_bytes> both;
  static_assert(sizeof both == sizeof(std::uint32_t) + sizeof(std::uint64_t));
  if (game::guarded_read_bytes(record + at.model_id, both.data(), both.size(), memory)) {
    return ModelIdentity{field_of<std::uint32_t>(both.data(), 0),
                         field_of<std::uint64_t>(both.data(), at.direct_hash - at.model_id)};
  }
  const auto model_id = guarded_read<std::uint32_t>(record + at.model_id, memory);
  if (!model_id) return std::nullopt;
  return ModelIdentity{*model_id,
                       guarded_read<std::uint64_t>(record + at.direct_hash, memory).value_or(0)};
}

// One pass, or the part of it that one scan gets through.
class PassWalk {
 public:
  PassWalk(const ScanContext& context, const PoolDescriptor& pool, const WorldPosition& focus)
      : context_(context),
        build_(context.doors.functions.build()),
        walk_(context.walk),
        pool_(pool),
        focus_(focus),
        radius_squared_(context.doors.settings.radius * context.doors.settings.radius) {}

  // The budget is tested before each chunk and again before each slot within the radius, so a
  // call runs at most the budget plus one slot's work, and a chunk may be left part-way: the
  // next call reads it again from the slot where this one stopped. Until the call has examined
  // one slot within the radius the budget stops nothing: however slow the reads, every call
  // moves the cursor on.
  void run() {
    started_ = context_.clock.now();
    const std::uint64_t slots = chunk_slots(pool_.elem);
    walk_.chunk_buffer.resize(static_cast<std::size_t>(pool_.elem * slots));
    std::uint64_t pos = walk_.scan_cursor < pool_.count ? walk_.scan_cursor : 0;
    walk_.scan_cursor = 0;

    while (pos < pool_.count) {
      if (out_of_time()) {
        walk_.scan_cursor = pos;
        return;
      }
      const std::uint64_t next = pos + std::min<std::uint64_t>(pool_.count - pos, slots);
      if (any_live(pos, next) && read_chunk(pos, next)) {
        for (std::uint64_t slot = pos; slot < next; ++slot) {
          switch (examine_slot(slot, pos)) {
            case Outcome::go_on:
              break;
            case Outcome::out_of_time:
              walk_.scan_cursor = slot;
              return;
            case Outcome::enough_doors:
              // The next call goes on after this slot in the same pass; after the last slot
              // the pass is complete.
              walk_.scan_cursor = slot + 1 < pool_.count ? slot + 1 : 0;
              return;
          }
        }
      }
      pos = next;
    }
  }

 private:
  enum class Outcome { go_on, out_of_time, enough_doors };

  // The clock is read at every test, whether or not the budget may stop the call yet.
  bool out_of_time() const {
    return budget_spent(started_, context_.clock.now()) && examined_in_range_;
  }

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
                                    context_.doors.memory.reader);
  }

  // Any failed test skips the slot without a word.
  Outcome examine_slot(std::uint64_t slot, std::uint64_t chunk_start) {
    if (!live(slot)) return Outcome::go_on;
    const std::byte* element = walk_.chunk_buffer.data() + (slot - chunk_start) * pool_.elem;
    const game::EntityLayout& at = build_.entity;
    if (!at.first_word.admits(field_of<std::uint64_t>(element, at.first_word.offset))) {
      return Outcome::go_on;
    }
    const std::optional<WorldPosition> position =
        usable_world_position(field_of<CellPosition>(element, at.position), build_);
    if (!position) return Outcome::go_on;
    const float distance_squared = squared_distance(focus_, *position);
    // A NaN fails this test too.
    if (!(distance_squared <= radius_squared_)) return Outcome::go_on;
    // Before any read beyond the chunk.
    if (out_of_time()) return Outcome::out_of_time;
    examined_in_range_ = true;

    const std::uint64_t entity = pool_.data + slot * pool_.elem;
    const std::optional<EntityModel> model =
        read_entity_model(field_of<std::uint64_t>(element, at.model_record.offset));
    if (!model) return Outcome::go_on;
    const float distance = std::sqrt(distance_squared);
    const auto component_id = field_of<std::uint32_t>(element, at.door_component_id);
    probe_once(entity, component_id, *model, distance);

    if (!in_list(context_.doors.settings.models, model->hash)) return Outcome::go_on;
    handle_door(context_.doors, DoorSighting{entity, component_id, distance, model->hash});
    ++handled_;
    return handled_ >= context_.doors.settings.max_doors ? Outcome::enough_doors : Outcome::go_on;
  }

  // The model of the entity whose model-record field holds `record`.
  std::optional<EntityModel> read_entity_model(std::uint64_t record) {
    if (!build_.entity.model_record.admits(record)) return std::nullopt;
    const game::MemoryReader& memory = context_.doors.memory.reader;
    const std::optional<ModelIdentity> identity =
        read_model_identity(record, build_.model_record, memory);
    if (!identity) return std::nullopt;
    const std::uint64_t info = context_.doors.functions.get_model_info_by_id(identity->model_id);
    if (!game::at_least_lowest_game_address(info)) return std::nullopt;
    const std::optional<std::uint64_t> hash =
        walk_.model_hashes.hash_of(info, build_.model_info.model_hash, memory);
    if (!hash) return std::nullopt;
    return EntityModel{*hash, identity->direct_hash};
  }

  void probe_once(std::uint64_t entity, std::uint32_t component_id, const EntityModel& model,
                  float distance) {
    if (!context_.doors.settings.probe || in_list(walk_.probed_models, model.hash) ||
        walk_.probed_models.size() >= most_probed_models) {
      return;
    }
    walk_.probed_models.push_back(model.hash);
    const game::MemoryReader& memory = context_.doors.memory.reader;
    const std::uint64_t component = context_.doors.functions.get_door_comp(component_id);
    int type = -1;
    if (game::above_lowest_game_address(component)) {
      if (const auto read = guarded_read<std::uint8_t>(
              component + build_.door_component.component_type, memory)) {
        type = *read;
      }
    }
    host::log<MessageId::probe>(model_hash(model.hash), model_hash(model.direct_hash), hex(entity),
                                fixed(distance, 2), hex(component), decimal(type));
  }

  const ScanContext& context_;
  const game::GameBuild& build_;
  PoolWalkState& walk_;
  const PoolDescriptor pool_;
  const WorldPosition focus_;
  const float radius_squared_;
  platform::Instant started_{};
  std::uint64_t handled_ = 0;
  bool examined_in_range_ = false;
};

}  // namespace

void scan_doors(const ScanContext& context) {
  // A scan that finds no world to walk ends the pass: the next one starts a new pass when a new
  // pass may start.
  const std::optional<WorldPosition> focus = read_focus_position(context);
  if (!focus) {
    context.walk.scan_cursor = 0;
    return;
  }
  const std::optional<PoolDescriptor> pool = read_pool_descriptor(context);
  if (!pool) {
    context.walk.scan_cursor = 0;
    return;
  }
  if (!pool_is_valid(*pool, build_of(context))) {
    context.walk.scan_cursor = 0;
    report_invalid_pool_once(context.walk, *pool);
    return;
  }
  if (!snapshot_flags_for_pass(context.walk, *pool, context.doors.memory.reader)) return;
  report_pool_once(context.walk, *pool);
  PassWalk(context, *pool, *focus).run();
}

}  // namespace ravelhatch::doors
