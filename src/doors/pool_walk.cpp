#include "doors/pool_walk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "doors/cell_position.hpp"
#include "doors/model_hashes.hpp"
#include "game/field_of.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::doors {
namespace {

using game::field_of;
using host::decimal;
using host::fixed;
using host::hex;
using host::MessageId;
using host::model_hash;

struct ScanContext {
  // The policy's view of the scan; the call's reads serve the walk's reads too.
  const DoorContext& doors;
  PoolWalkState& walk;
  // The call's slice, started when the call began.
  Slice& slice;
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

game::BlockReader& reads_of(const ScanContext& context) { return context.doors.memory.reads; }

std::uint64_t image_base_of(const ScanContext& context) {
  return context.doors.functions.image_base();
}

std::optional<WorldPosition> read_focus_position(const ScanContext& context) {
  game::BlockReader& reads = reads_of(context);
  const game::GameBuild& build = build_of(context);
  const auto focus =
      reads.value<std::uint64_t>(image_base_of(context) + build.world.focus_object.offset);
  if (!focus || !build.world.focus_object.admits(*focus)) return std::nullopt;
  const auto position = reads.value<CellPosition>(*focus + build.focus_object.position);
  if (!position) return std::nullopt;
  return usable_world_position(*position, build);
}

// The descriptor's fields, each 0 when it cannot be read; none without a descriptor. All of
// them come from one read of the descriptor; only when that fails is each field read alone.
std::optional<PoolDescriptor> read_pool_descriptor(const ScanContext& context) {
  game::BlockReader& reads = reads_of(context);
  const game::GameBuild& build = build_of(context);
  const auto pool =
      reads.value<std::uint64_t>(image_base_of(context) + build.world.object_pool.offset);
  if (!pool || !build.world.object_pool.admits(*pool)) return std::nullopt;
  const game::PoolDescriptorLayout& at = build.object_pool;
  std::array<std::byte, game::pool_descriptor_capacity> whole;
  if (reads.read(*pool, whole.data(), at.read_bytes())) {
    return PoolDescriptor{
        field_of<std::uint64_t>(whole.data(), at.data.offset),
        field_of<std::uint32_t>(whole.data(), at.elem),
        field_of<std::uint32_t>(whole.data(), at.count),
        field_of<std::uint64_t>(whole.data(), at.flags.offset),
        field_of<std::uint32_t>(whole.data(), at.mask),
    };
  }
  return PoolDescriptor{
      reads.value<std::uint64_t>(*pool + at.data.offset).value_or(0),
      reads.value<std::uint32_t>(*pool + at.elem).value_or(0),
      reads.value<std::uint32_t>(*pool + at.count).value_or(0),
      reads.value<std::uint64_t>(*pool + at.flags.offset).value_or(0),
      reads.value<std::uint32_t>(*pool + at.mask).value_or(0),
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

// Flag words per piece of the snapshot: no piece costs more than a chunk read.
constexpr std::uint64_t flag_words_per_piece = chunk_bytes / sizeof(std::uint32_t);

// Takes the pass's flag words that are still to be taken, one piece per unit of work, while the
// slice allows. True once all are taken. A piece that cannot be read in full ends the pass.
bool take_flag_snapshot(PoolPass& pass, game::BlockReader& reads, Slice& slice) {
  const PoolDescriptor& pool = pass.pool();
  while (!pass.snapshot_complete()) {
    if (!slice.may_go_on()) return false;
    const std::uint64_t taken = pass.flags_taken();
    const std::uint64_t words = std::min<std::uint64_t>(pool.count - taken, flag_words_per_piece);
    const bool read =
        reads.read(pool.flags + taken * sizeof(std::uint32_t), pass.snapshot().data() + taken,
                   static_cast<std::size_t>(words * sizeof(std::uint32_t)));
    slice.worked();
    if (!read) {
      pass.end();
      return false;
    }
    pass.took_flags(words);
  }
  return true;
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
                                                 game::BlockReader& reads) {
  std::array<std::byte, game::model_identity_bytes> both;
  static_assert(sizeof both == sizeof(std::uint32_t) + sizeof(std::uint64_t));
  if (reads.read(record + at.model_id, both.data(), both.size())) {
    return ModelIdentity{field_of<std::uint32_t>(both.data(), 0),
                         field_of<std::uint64_t>(both.data(), at.direct_hash - at.model_id)};
  }
  const auto model_id = reads.value<std::uint32_t>(record + at.model_id);
  if (!model_id) return std::nullopt;
  return ModelIdentity{*model_id, reads.value<std::uint64_t>(record + at.direct_hash).value_or(0)};
}

// The part of a pass that one call gets through.
class PassWalk {
 public:
  PassWalk(const ScanContext& context, const WorldPosition& focus)
      : context_(context),
        build_(context.doors.functions.build()),
        walk_(context.walk),
        pass_(context.walk.pass),
        pool_(context.walk.pass.pool()),
        reads_(context.doors.memory.reads),
        focus_(focus),
        radius_squared_(context.doors.settings.radius * context.doors.settings.radius) {}

  // The slice is tested before each chunk read and before each slot within the radius, so a
  // call runs at most the slice plus one chunk read and one slot's work, and a chunk may be left
  // part-way: the next call reads it again from the slot where this one stopped. A chunk read
  // counts as done work only once the walk is through it, so the first slot within the radius
  // after the place a call began is always examined: every call moves the pass on.
  void run() {
    const std::uint64_t slots = chunk_slots(pool_.elem);
    walk_.chunk_buffer.resize(static_cast<std::size_t>(pool_.elem * slots));
    std::uint64_t pos = pass_.cursor();
    while (pos < pool_.count) {
      const std::uint64_t next = pos + std::min<std::uint64_t>(pool_.count - pos, slots);
      if (any_live(pos, next)) {
        if (!context_.slice.may_go_on()) {
          pass_.go_on_at(pos);
          return;
        }
        if (read_chunk(pos, next)) {
          chunk_ = {pos, next, FlagsNow::unread};
          for (std::uint64_t slot = pos; slot < next; ++slot) {
            switch (examine_slot(slot)) {
              case Outcome::go_on:
                break;
              case Outcome::out_of_time:
                pass_.go_on_at(slot);
                return;
              case Outcome::enough_doors:
                // The next call goes on after this slot in the same pass; after the last slot
                // the pass is complete.
                if (slot + 1 < pool_.count) {
                  pass_.go_on_at(slot + 1);
                } else {
                  pass_.end();
                }
                return;
            }
          }
        }
        // The chunk is done, walked or skipped: the pass has moved on.
        context_.slice.worked();
      }
      pos = next;
    }
    pass_.end();
  }

 private:
  enum class Outcome { go_on, out_of_time, enough_doors };
  enum class FlagsNow { unread, read, unreadable };

  // The chunk whose elements are in the buffer, and its flag words as this call read them.
  struct Chunk {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    FlagsNow flags = FlagsNow::unread;
  };

  bool any_live(std::uint64_t first, std::uint64_t end) const {
    for (std::uint64_t slot = first; slot < end; ++slot) {
      if (pass_.was_live(slot)) return true;
    }
    return false;
  }

  // The chunk's elements with one guarded read; a chunk that cannot be read in full is skipped.
  bool read_chunk(std::uint64_t first, std::uint64_t end) {
    return reads_.read(pool_.data + first * pool_.elem, walk_.chunk_buffer.data(),
                       static_cast<std::size_t>((end - first) * pool_.elem));
  }

  // The slot is live in its flag word as this call reads it: the game may have freed it since
  // the pass began. The chunk's flag words are read once per call, at its first slot within the
  // radius; through the call's block reads the flag words of 4096 slots are one read. A slot
  // whose flag word cannot be read is not live.
  bool live_now(std::uint64_t slot) {
    if (chunk_.flags == FlagsNow::unread) {
      const bool read = reads_.read(
          pool_.flags + chunk_.first * sizeof(std::uint32_t), flags_now_.data(),
          static_cast<std::size_t>((chunk_.end - chunk_.first) * sizeof(std::uint32_t)));
      chunk_.flags = read ? FlagsNow::read : FlagsNow::unreadable;
    }
    if (chunk_.flags != FlagsNow::read) return false;
    return (flags_now_[slot - chunk_.first] & pool_.mask) == pool_.mask;
  }

  // Any failed test skips the slot without a word.
  Outcome examine_slot(std::uint64_t slot) {
    if (!pass_.was_live(slot)) return Outcome::go_on;
    const std::byte* element = walk_.chunk_buffer.data() + (slot - chunk_.first) * pool_.elem;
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
    if (!context_.slice.may_go_on()) return Outcome::out_of_time;
    context_.slice.worked();
    // Before any game call for the slot.
    if (!live_now(slot)) return Outcome::go_on;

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
    const std::optional<ModelIdentity> identity =
        read_model_identity(record, build_.model_record, reads_);
    if (!identity || !context_.doors.may_call_game()) return std::nullopt;
    const std::uint64_t info = context_.doors.functions.get_model_info_by_id(identity->model_id);
    if (!game::at_least_lowest_game_address(info)) return std::nullopt;
    const std::optional<std::uint64_t> hash =
        model_hashes_.hash_of(info, build_.model_info.model_hash, reads_);
    if (!hash) return std::nullopt;
    return EntityModel{*hash, identity->direct_hash};
  }

  void probe_once(std::uint64_t entity, std::uint32_t component_id, const EntityModel& model,
                  float distance) {
    if (!context_.doors.settings.probe || in_list(walk_.probed_models, model.hash) ||
        walk_.probed_models.size() >= most_probed_models || !context_.doors.may_call_game()) {
      return;
    }
    walk_.probed_models.push_back(model.hash);
    const std::uint64_t component = context_.doors.functions.get_door_comp(component_id);
    int type = -1;
    if (game::above_lowest_game_address(component)) {
      if (const auto read =
              reads_.value<std::uint8_t>(component + build_.door_component.component_type)) {
        type = *read;
      }
    }
    host::log<MessageId::probe>(model_hash(model.hash), model_hash(model.direct_hash), hex(entity),
                                fixed(distance, 2), hex(component), decimal(type));
  }

  const ScanContext& context_;
  const game::GameBuild& build_;
  PoolWalkState& walk_;
  PoolPass& pass_;
  const PoolDescriptor pool_;
  game::BlockReader& reads_;
  const WorldPosition focus_;
  const float radius_squared_;
  Chunk chunk_{};
  std::array<std::uint32_t, most_chunk_slots> flags_now_{};
  // The model hashes this call has read.
  ModelHashes model_hashes_;
  std::uint64_t handled_ = 0;
};

void scan_pool(const ScanContext& context) {
  PoolPass& pass = context.walk.pass;
  // A scan that finds no world to walk ends the pass: the next one starts a new pass when a new
  // pass may start.
  const std::optional<WorldPosition> focus = read_focus_position(context);
  if (!focus) {
    pass.end();
    return;
  }
  const std::optional<PoolDescriptor> pool = read_pool_descriptor(context);
  if (!pool) {
    pass.end();
    return;
  }
  if (!pool_is_valid(*pool, build_of(context))) {
    pass.end();
    report_invalid_pool_once(context.walk, *pool);
    return;
  }
  // A pass holds the descriptor it began with: any other one is another pool.
  if (!pass.over(*pool)) pass.begin(*pool);
  context.slice.fixed_reads_done();
  if (!take_flag_snapshot(pass, reads_of(context), context.slice)) return;
  report_pool_once(context.walk, *pool);
  PassWalk(context, *focus).run();
}

}  // namespace

void PoolPass::begin(const PoolDescriptor& pool) {
  under_way_ = true;
  pool_ = pool;
  cursor_ = 0;
  flags_taken_ = 0;
  flag_snapshot_.resize(pool.count);
}

void scan_doors(const DoorContext& doors, PoolWalkState& walk, Slice& slice) {
  scan_pool(ScanContext{doors, walk, slice});
}

}  // namespace ravelhatch::doors
