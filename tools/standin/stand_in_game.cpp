/*
 * Plays the game inside the test process: a pool, a focus object and doors as raw memory, images
 * that point to them, and the seven functions that act on them. Those functions find the one live
 * instance through live_game, so the constructor refuses a second. Entities and overrides are kept
 * as specs, and write_entity, write_pool_descriptor and write_world_into turn them into the bytes
 * that a reader sees; a change to the state has to be followed by the matching write. mutex_
 * guards the world, because game functions may run on other threads than the test's.
 */
#include "standin/stand_in_game.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "standin/game_layout.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::standin {

using game::GameFunction;
using game::GameFunctions;

namespace {

// The game functions take no context; they find the live stand-in here.
std::atomic<StandInGame*> live_game{nullptr};

// The first word of a live object: the address of something that exists, far above 0x10000.
const std::uint64_t live_object_header = 0x11fe0b7ec7;

// Valid layers are 0 to 11: door_set_flag_layer leaves the door alone for a higher one, and
// layer_flag throws for it through at().
constexpr std::size_t flag_layer_count = 12;
constexpr std::size_t edge_page = 4096;

// Copies bytes instead of assigning through a cast pointer, because an offset from a layout need
// not be aligned for T. The offset is not checked: the value must fit inside the object's block.
template <typename T>
void put(std::byte* object, std::uint64_t offset, const T& value) {
  std::memcpy(object + offset, &value, sizeof value);
}

// The address of code or data as the game holds it: a 64-bit number.
template <typename Pointer>
std::uint64_t address_value(Pointer pointer) {
  return reinterpret_cast<std::uint64_t>(pointer);
}

// Rounding down, not towards zero, keeps the local part from going negative: 70 gives cell 2 and
// local 6, -5 gives cell -1 and local 27. The cell has 16 bits, so the coordinate must lie from
// -1048576 to just below 1048576.
void split(float world, std::int16_t& cell, float& local) {
  const float whole_cells = std::floor(world / 32.0f);
  cell = static_cast<std::int16_t>(whole_cells);
  local = world - whole_cells * 32.0f;
}

}  // namespace

// Only x and y are divided into cells; z stays a plain world coordinate.
CellPosition CellPosition::at(float x, float y, float z) {
  CellPosition position;
  split(x, position.cell_x, position.local_x);
  split(y, position.cell_y, position.local_y);
  position.z = z;
  return position;
}

std::string GameCall::text() const {
  std::ostringstream out;
  const auto print = [&out](const CallArgument& argument) {
    std::visit(
        [&out](auto value) {
          // 64-bit arguments are mostly addresses and print in hex. The stream keeps its base, so
          // without the return to decimal the next 32-bit argument would print in hex too.
          if constexpr (std::is_same_v<decltype(value), std::uint64_t>) {
            out << "0x" << std::hex << value << std::dec;
          } else {
            out << value;
          }
        },
        argument);
  };
  out << game::name_of(function) << '(';
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out << ", ";
    print(arguments[i]);
  }
  out << ')';
  // The argument list shows only the pointer that was passed; this adds the value it pointed to
  // during the call.
  if (function == &GameFunctions::door_set_flag_layer) out << " [flag value " << flag_value << ']';
  if (result.has_value()) {
    out << " -> ";
    print(*result);
  }
  return out.str();
}

void PrintTo(const GameCall& call, std::ostream* out) { *out << call.text(); }

struct StandInGame::Door {
  std::uint32_t component_id = 0;
  Block component;
  Block lock;
  // When set, get_door_comp answers with this in place of the component block's address.
  std::optional<std::uint64_t> reported_component;
  DoorBehaviour behaviour;
  float ratio = 0;
  float target = 0;
  bool swinging = false;
  // Counts each door_set_open_ratio call that names this door's lock, including those that then
  // have no effect.
  int open_requests = 0;
  std::array<std::uint64_t, flag_layer_count> layer_flags{};
};

// Holds all that write_entity needs to produce the slot's element again, so the pool's bytes can
// be thrown away and rebuilt. door is null for an entity without one.
struct StandInGame::Entity {
  EntitySpec spec;
  Block model_record;
  std::unique_ptr<Door> door;
};

// The stand-in's implementations of the seven game functions, with the game's signatures.
struct StandInGame::GameSide {
  // Does `work` on the live stand-in with its world locked, then runs the call hook unlocked.
  template <typename Work>
  static auto with_game(GameFunction function, Work work) {
    StandInGame* game = live_game.load();
    using Result = decltype(work(*game));
    if (game == nullptr) return Result{};
    // Sharing ownership keeps the hook alive for this call even if on_call replaces it meanwhile.
    std::shared_ptr<const std::function<void(GameFunction)>> hook;
    Result result{};
    {
      std::lock_guard guard(game->mutex_);
      result = work(*game);
      hook = game->call_hook_;
    }
    if (hook) (*hook)(function);
    return result;
  }

  // Like the other six, this is noexcept: an exception from the call hook ends the process instead
  // of unwinding into the caller.
  static std::uint64_t get_door_comp(std::uint32_t door_component_id) noexcept {
    return with_game(&GameFunctions::get_door_comp, [&](StandInGame& game) {
      const Door* door = game.door_with_id(door_component_id);
      // An unknown id gives 0. A reported component of 0 is passed on as well, because only an
      // empty optional falls back to the block's address.
      const std::uint64_t component =
          door == nullptr ? 0 : door->reported_component.value_or(door->component.address());
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::get_door_comp, {door_component_id}, component, 0});
      return component;
    });
  }

  static void door_set_flag_layer(std::uint64_t lock_object, std::uint32_t layer,
                                  const std::uint64_t* flag_value,
                                  std::uint32_t flag_layer_argument) noexcept {
    with_game(&GameFunctions::door_set_flag_layer, [&](StandInGame& game) {
      std::uint64_t value = 0;
      // The value is copied now, because the caller's pointer may not outlive the call. A null
      // pointer is logged with the value 0.
      if (flag_value != nullptr) std::memcpy(&value, flag_value, sizeof value);
      // A wrong layer or constant argument leaves the door unchanged, but the call is still logged
      // below, so a test can see what was passed.
      if (Door* door = game.door_with_lock(lock_object);
          door != nullptr && layer < flag_layer_count &&
          flag_layer_argument == game.build_.door_calls.flag_layer_argument) {
        door->layer_flags[layer] = value;
      }
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::door_set_flag_layer,
                               {lock_object, layer, address_value(flag_value), flag_layer_argument},
                               std::nullopt,
                               value});
      // with_game stores a result, so the work has to return something even for a void function;
      // the 0 is dropped.
      return 0;
    });
  }

  // Only logs the call: it moves no door and looks none up.
  static void door_comp_swing_away(std::uint64_t door_component, float amount, std::uint32_t one,
                                   std::uint32_t seven) noexcept {
    with_game(&GameFunctions::door_comp_swing_away, [&](StandInGame& game) {
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::door_comp_swing_away,
                               {door_component, amount, one, seven},
                               std::nullopt,
                               0});
      return 0;
    });
  }

  static void door_set_open_ratio(std::uint64_t lock_object, float target_ratio,
                                  std::uint32_t force_flag,
                                  std::uint32_t open_ratio_mode) noexcept {
    with_game(&GameFunctions::door_set_open_ratio, [&](StandInGame& game) {
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::door_set_open_ratio,
                               {lock_object, target_ratio, force_flag, open_ratio_mode},
                               std::nullopt,
                               0});
      Door* door = game.door_with_lock(lock_object);
      if (door == nullptr) return 0;
      // Counted before the checks below, so a request with the wrong mode also uses up one of the
      // stuck attempts.
      ++door->open_requests;
      if (open_ratio_mode != game.build_.door_calls.open_ratio_mode) return 0;
      // With stuck_attempts at 2, requests one and two do nothing and the third goes on to the
      // force check.
      if (door->open_requests <= door->behaviour.stuck_attempts) return 0;
      if (door->behaviour.needs_force && force_flag != 1) return 0;
      // A swing time of zero or less opens the door at once. It also means that a door is swinging
      // only with a positive time, by which advance() divides.
      if (door->behaviour.swing_seconds <= 0) {
        door->ratio = target_ratio;
        door->swinging = false;
      } else {
        // The ratio itself stays as it is until advance() moves it.
        door->target = target_ratio;
        door->swinging = true;
      }
      return 0;
    });
  }

  static float door_comp_get_open_ratio(std::uint64_t door_component) noexcept {
    return with_game(&GameFunctions::door_comp_get_open_ratio, [&](StandInGame& game) {
      // The door is found by its block's own address, not by the one it reports. An unknown
      // component reads 0, the same as a door at ratio 0.
      const Door* door = game.door_with_component(door_component);
      const float ratio = door == nullptr ? 0.0f : door->ratio;
      if (game.recording_calls_)
        game.calls_.push_back(
            {&GameFunctions::door_comp_get_open_ratio, {door_component}, ratio, 0});
      return ratio;
    });
  }

  static std::uint64_t get_model_info_by_id(std::uint32_t model_id) noexcept {
    return with_game(&GameFunctions::get_model_info_by_id, [&](StandInGame& game) {
      const auto found = game.model_infos_.find(model_id);
      // A model without an entry gives 0, as after set_model_info with no hash.
      const std::uint64_t info = found == game.model_infos_.end() ? 0 : found->second.address();
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::get_model_info_by_id, {model_id}, info, 0});
      return info;
    });
  }

  // The game's own lookup of a live pool slot; the plug-in verifies it but never calls it.
  static std::uint64_t object_pool_entity_lookup(std::uint32_t slot) noexcept {
    return with_game(&GameFunctions::object_pool_entity_lookup, [&](StandInGame& game) {
      std::uint64_t entity = 0;
      // The range test comes first because it guards the index into the flags. A slot is live when
      // every mask bit is set: with mask 6, flags 7 pass and flags 4 do not. The true shape is
      // used here, so descriptor overrides do not change the answer.
      if (slot < game.shape_.count &&
          (game.pool_flags_[slot] & game.shape_.mask) == game.shape_.mask) {
        entity = address_value(game.pool_data_.data()) + std::uint64_t{slot} * game.shape_.elem;
      }
      if (game.recording_calls_)
        game.calls_.push_back({&GameFunctions::object_pool_entity_lookup, {slot}, entity, 0});
      return entity;
    });
  }

  static StandInImage::Implementations implementations() {
    // Typed with the signatures through which the plug-in calls, so that the two cannot differ.
    const decltype(GameFunctions::get_door_comp)::Call get_door_comp_fn = &get_door_comp;
    const decltype(GameFunctions::door_set_flag_layer)::Call door_set_flag_layer_fn =
        &door_set_flag_layer;
    const decltype(GameFunctions::door_comp_swing_away)::Call door_comp_swing_away_fn =
        &door_comp_swing_away;
    const decltype(GameFunctions::door_set_open_ratio)::Call door_set_open_ratio_fn =
        &door_set_open_ratio;
    const decltype(GameFunctions::door_comp_get_open_ratio)::Call door_comp_get_open_ratio_fn =
        &door_comp_get_open_ratio;
    const decltype(GameFunctions::get_model_info_by_id)::Call get_model_info_by_id_fn =
        &get_model_info_by_id;
    const decltype(GameFunctions::object_pool_entity_lookup)::Call object_pool_entity_lookup_fn =
        &object_pool_entity_lookup;
    // The entries go by position and are all plain 64-bit numbers, so two swapped ones would still
    // compile and send calls to the wrong function.
    return {address_value(get_door_comp_fn),
            address_value(door_set_flag_layer_fn),
            address_value(door_comp_swing_away_fn),
            address_value(door_set_open_ratio_fn),
            address_value(door_comp_get_open_ratio_fn),
            address_value(get_model_info_by_id_fn),
            address_value(object_pool_entity_lookup_fn)};
  }
};

StandInGame::Block StandInGame::Block::on_heap(std::uint64_t size) {
  Block block;
  // The empty parentheses zero the array, so a field that is not written reads as 0.
  block.heap_.reset(new std::byte[size]());
  block.bytes_ = block.heap_.get();
  return block;
}

void StandInGame::Block::ReleasePages::operator()(void* pages) const {
  release_memory(pages, 2 * edge_page);
}

// Gives an object whose first `readable` bytes can be read and whose next byte cannot, for reads
// that must stop in time or fail. `readable` may be at most one page.
StandInGame::Block StandInGame::Block::before_unreadable_page(std::uint64_t readable) {
  Block block;
  void* pages = reserve_memory(2 * edge_page);
  if (pages == nullptr) throw std::runtime_error("stand-in game: cannot reserve two pages");
  // The block owns the pages before the commit is tried, so the throw below releases them.
  block.pages_.reset(pages);
  // The second page stays reserved, so it cannot be read.
  if (!commit_memory(pages, edge_page, PageAccess::read_write)) {
    throw std::runtime_error("stand-in game: cannot commit a page");
  }
  // The object ends exactly at the page boundary: with 16 readable bytes it starts at offset 4080,
  // and its byte 16 is the first of the reserved page.
  block.bytes_ = static_cast<std::byte*>(pages) + edge_page - readable;
  return block;
}

StandInGame::StandInGame(GameOptions options) {
  StandInGame* none = nullptr;
  // Checks and claims in one step, so that of two threads constructing at once only one succeeds.
  if (!live_game.compare_exchange_strong(none, this)) {
    throw std::runtime_error("another StandInGame is alive in this process");
  }
  try {
    // The order matters: rebuild_pool needs the object sizes and the descriptor block, and
    // add_image comes last because it copies the addresses of the focus object and the descriptor
    // into the image.
    build_ = options.build;
    objects_ = options.objects;
    gate_ = options.gate;
    focus_object_ = Block::on_heap(objects_.focus_object.size);
    put(focus_object_.bytes(), objects_.focus_object.position, options.focus);
    pool_descriptor_ = Block::on_heap(objects_.object_pool.size);
    rebuild_pool(options.pool);
    if (options.with_image) add_image();
  } catch (...) {
    live_game.store(nullptr);
    throw;
  }
}

StandInGame::~StandInGame() {
  live_game.store(nullptr);
  // A game function that is running on another thread finishes first.
  std::lock_guard guard(mutex_);
}

std::size_t StandInGame::image_count() const {
  std::lock_guard guard(mutex_);
  return images_.size();
}

StandInImage& StandInGame::image(std::size_t index) {
  std::lock_guard guard(mutex_);
  if (index >= images_.size()) throw std::logic_error("stand-in game: no such image");
  // The reference stays valid when more images are added, because each image is allocated on its
  // own and the vector only moves the pointers.
  return *images_[index];
}

std::uint64_t StandInGame::image_base() const {
  std::lock_guard guard(mutex_);
  return images_.empty() ? 0 : images_.front()->base();
}

StandInImage& StandInGame::add_image() {
  std::lock_guard guard(mutex_);
  // Every image gets the same function addresses and world pointers, so several images show one
  // shared world, not copies of it.
  auto image = std::make_unique<StandInImage>(build_, GameSide::implementations());
  write_world_into(*image);
  images_.push_back(std::move(image));
  return *images_.back();
}

// An image holds copies of these values, so whoever changes the gate or a pointer override must
// write the images again.
void StandInGame::write_world_into(StandInImage& image) const {
  image.write(build_.world.gate.gate_word, gate_.gate_word);
  image.write(build_.world.gate.gate_byte_1, gate_.gate_byte_1);
  image.write(build_.world.gate.gate_byte_2, gate_.gate_byte_2);
  image.write(build_.world.gate.gate_byte_3, gate_.gate_byte_3);
  image.write(build_.world.gate.gate_byte_4, gate_.gate_byte_4);
  // Any override is written as given, 0 included; only an empty optional stands for the real
  // object.
  image.write(build_.world.focus_object.offset, focus_pointer_.value_or(focus_object_.address()));
  image.write(build_.world.object_pool.offset, pool_pointer_.value_or(pool_descriptor_.address()));
}

void StandInGame::write_world_into_images() {
  for (const auto& image : images_) write_world_into(*image);
}

void StandInGame::set_gate_values(const GateValues& values) {
  std::lock_guard guard(mutex_);
  gate_ = values;
  write_world_into_images();
}

void StandInGame::place_focus(const CellPosition& position) {
  std::lock_guard guard(mutex_);
  // The images need no update: they hold the object's address, which does not change.
  put(focus_object_.bytes(), objects_.focus_object.position, position);
}

std::uint64_t StandInGame::focus_object_address() const {
  std::lock_guard guard(mutex_);
  return focus_object_.address();
}

void StandInGame::set_focus_pointer(std::uint64_t value) {
  std::lock_guard guard(mutex_);
  focus_pointer_ = value;
  write_world_into_images();
}

void StandInGame::reset_focus_pointer() {
  std::lock_guard guard(mutex_);
  focus_pointer_.reset();
  write_world_into_images();
}

// The descriptor holds the addresses of two vectors' storage, so it must be written again whenever
// either may have moved. The descriptor block itself stays put, which keeps the images' pool
// pointer valid.
void StandInGame::write_pool_descriptor() {
  std::byte* descriptor = pool_descriptor_.bytes();
  const PoolDescriptorOverride& raw = descriptor_override_;
  put(descriptor, objects_.object_pool.data, raw.data.value_or(address_value(pool_data_.data())));
  put(descriptor, objects_.object_pool.elem, raw.elem.value_or(shape_.elem));
  put(descriptor, objects_.object_pool.count, raw.count.value_or(shape_.count));
  put(descriptor, objects_.object_pool.flags,
      raw.flags.value_or(address_value(pool_flags_.data())));
  put(descriptor, objects_.object_pool.mask, raw.mask.value_or(shape_.mask));
}

// Called with mutex_ held, or from the constructor. The check comes before any change, so a
// refused shape leaves the pool as it was.
void StandInGame::rebuild_pool(const PoolShape& shape) {
  if (shape.count == 0 || shape.elem < objects_.entity.size) {
    throw std::logic_error("stand-in game: a pool shape needs slots that hold an entity");
  }
  // Slots that remain keep their flag words and new ones start at 0: going from 4 slots to 6
  // copies four words. The words are kept as they are even when the mask changes.
  std::vector<std::uint32_t> flags(shape.count, 0);
  std::copy_n(pool_flags_.begin(), std::min<std::size_t>(pool_flags_.size(), shape.count),
              flags.begin());
  pool_flags_ = std::move(flags);
  // This may move the pool, so addresses taken earlier from entity_address no longer hold.
  pool_data_.assign(std::size_t{shape.count} * shape.elem, std::byte{0});
  shape_ = shape;
  // The erase below may destroy the door this points to.
  last_door_by_lock_ = nullptr;
  std::erase_if(entities_, [&](const auto& entry) { return entry.first >= shape.count; });
  // The elements were just cleared and may have a new stride, so each remaining entity is written
  // again from its spec.
  for (const auto& entry : entities_) write_entity(entry.first);
  write_pool_descriptor();
}

void StandInGame::set_pool_shape(const PoolShape& shape) {
  std::lock_guard guard(mutex_);
  rebuild_pool(shape);
}

PoolShape StandInGame::pool_shape() const {
  std::lock_guard guard(mutex_);
  return shape_;
}

void StandInGame::override_pool_descriptor(const PoolDescriptorOverride& values) {
  std::lock_guard guard(mutex_);
  // Replaces the whole set: a field left empty goes back to its true value.
  descriptor_override_ = values;
  write_pool_descriptor();
}

std::uint64_t StandInGame::pool_descriptor_address() const {
  std::lock_guard guard(mutex_);
  return pool_descriptor_.address();
}

void StandInGame::set_pool_pointer(std::uint64_t value) {
  std::lock_guard guard(mutex_);
  pool_pointer_ = value;
  write_world_into_images();
}

void StandInGame::reset_pool_pointer() {
  std::lock_guard guard(mutex_);
  pool_pointer_.reset();
  write_world_into_images();
}

void StandInGame::write_entity(std::uint32_t slot) {
  std::byte* element = pool_data_.data() + std::size_t{slot} * shape_.elem;
  // Clearing first lets the same method empty a slot whose entity is gone: it then returns with
  // the element all zero.
  std::memset(element, 0, shape_.elem);
  const auto found = entities_.find(slot);
  if (found == entities_.end()) return;
  const Entity& entity = *found->second;
  put(element, objects_.entity.first_word,
      entity.spec.first_word.value_or(address_value(&live_object_header)));
  put(element, objects_.entity.model_record,
      entity.spec.model_record_field.value_or(entity.model_record.address()));
  put(element, objects_.entity.position, entity.spec.position);
  // A door's id may have been assigned by place_entity, so the door's own copy counts; the spec's
  // id serves an entity that has no door.
  put(element, objects_.entity.door_component_id,
      entity.door ? entity.door->component_id : entity.spec.door_component_id);
}

std::uint32_t StandInGame::add_entity(const EntitySpec& spec) {
  std::uint32_t slot = 0;
  {
    // The lock covers only the search, because place_entity takes mutex_ itself. The lowest slot
    // without an entity is chosen, whatever its flags say.
    std::lock_guard guard(mutex_);
    while (slot < shape_.count && entities_.contains(slot)) ++slot;
    if (slot == shape_.count) throw std::logic_error("stand-in game: the pool is full");
  }
  place_entity(slot, spec);
  return slot;
}

void StandInGame::place_entity(std::uint32_t slot, const EntitySpec& spec) {
  std::lock_guard guard(mutex_);
  if (slot >= shape_.count) throw std::logic_error("stand-in game: no such pool slot");
  auto entity = std::make_unique<Entity>();
  entity->spec = spec;
  if (spec.has_model_record) {
    entity->model_record = Block::on_heap(objects_.model_record.size);
    put(entity->model_record.bytes(), objects_.model_record.model_id, spec.model_id);
    put(entity->model_record.bytes(), objects_.model_record.direct_hash, spec.direct_hash);
  }
  // Infos are kept by model id, not by slot: entities with the same id share one, the last hash
  // given wins, and removing an entity leaves it in place.
  if (spec.model_hash.has_value()) {
    Block info = Block::on_heap(objects_.model_info.size);
    put(info.bytes(), objects_.model_info.model_hash, *spec.model_hash);
    model_infos_[spec.model_id] = std::move(info);
  }
  if (spec.door.has_value()) {
    const DoorSpec& door_spec = *spec.door;
    auto door = std::make_unique<Door>();
    // An id of 0 asks for the next number of the counter; an id given in the spec does not move
    // the counter.
    door->component_id =
        door_spec.component_id != 0 ? door_spec.component_id : next_component_id_++;
    // A tail that cannot be read begins right after the fields the plug-in reads.
    door->component = door_spec.component_tail_unreadable
                          ? Block::before_unreadable_page(objects_.door_component.type_end)
                          : Block::on_heap(objects_.door_component.size);
    // An unreadable tail here is just the last byte: a read of the whole object fails, while one
    // that stops a byte earlier works.
    door->lock = door_spec.lock_tail_unreadable
                     ? Block::before_unreadable_page(objects_.lock_object.size - 1)
                     : Block::on_heap(objects_.lock_object.size);
    // An override makes the component point elsewhere, but the door still answers only to the
    // address of its own lock block.
    put(door->component.bytes(), objects_.door_component.lock_object,
        door_spec.lock_field.value_or(door->lock.address()));
    put(door->component.bytes(), objects_.door_component.component_type, door_spec.component_type);
    door->reported_component = door_spec.reported_component;
    door->behaviour = door_spec.behaviour;
    door->ratio = door_spec.open_ratio;
    door->target = door_spec.open_ratio;
    entity->door = std::move(door);
  }
  // The assignment below destroys an entity already in the slot, and with it perhaps the door this
  // points to.
  last_door_by_lock_ = nullptr;
  entities_[slot] = std::move(entity);
  // Setting exactly the mask makes the slot live and replaces a word left by set_slot_flags.
  pool_flags_[slot] = shape_.mask;
  write_entity(slot);
}

void StandInGame::remove_entity(std::uint32_t slot) {
  std::lock_guard guard(mutex_);
  last_door_by_lock_ = nullptr;
  // A slot without an entity keeps its flags, so a word set there by set_slot_flags survives.
  if (entities_.erase(slot) == 0) return;
  pool_flags_[slot] = 0;
  write_entity(slot);
}

void StandInGame::move_entity(std::uint32_t slot, const CellPosition& position) {
  std::lock_guard guard(mutex_);
  const auto found = entities_.find(slot);
  if (found == entities_.end()) throw std::logic_error("stand-in game: no entity in that slot");
  // The position goes into the spec, because the element is produced from it and a change to the
  // bytes alone would be lost at the next write.
  found->second->spec.position = position;
  write_entity(slot);
}

// Flags are independent of entities: an empty slot can be made to look live, or an entity hidden,
// until the slot's entity is placed or removed.
void StandInGame::set_slot_flags(std::uint32_t slot, std::uint32_t flag_word) {
  std::lock_guard guard(mutex_);
  if (slot >= shape_.count) throw std::logic_error("stand-in game: no such pool slot");
  pool_flags_[slot] = flag_word;
}

std::uint64_t StandInGame::entity_address(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return address_value(pool_data_.data()) + std::uint64_t{slot} * shape_.elem;
}

void StandInGame::set_model_info(std::uint32_t model_id, std::optional<std::uint64_t> model_hash) {
  std::lock_guard guard(mutex_);
  if (!model_hash.has_value()) {
    model_infos_.erase(model_id);
    return;
  }
  // A fresh block replaces the old one, so an info address handed out earlier for this model is no
  // longer valid.
  Block info = Block::on_heap(objects_.model_info.size);
  put(info.bytes(), objects_.model_info.model_hash, *model_hash);
  model_infos_[model_id] = std::move(info);
}

const StandInGame::Entity& StandInGame::entity_in(std::uint32_t slot) const {
  const auto found = entities_.find(slot);
  if (found == entities_.end()) throw std::logic_error("stand-in game: no entity in that slot");
  return *found->second;
}

// Can return a changeable door from a const method because a unique_ptr does not pass its
// constness on to what it owns; set_open_ratio relies on this. The caller holds mutex_.
StandInGame::Door& StandInGame::door_in(std::uint32_t slot) const {
  const Entity& entity = entity_in(slot);
  if (!entity.door) throw std::logic_error("stand-in game: the entity has no door");
  return *entity.door;
}

// Remembering a raw pointer obliges all code that may destroy a door to clear it first, as
// rebuild_pool, place_entity and remove_entity do.
StandInGame::Door* StandInGame::door_with_lock(std::uint64_t lock_object) {
  // Each door has a lock object of its own, so the door last found is the one to find.
  if (last_door_by_lock_ != nullptr && last_door_by_lock_->lock.address() == lock_object) {
    return last_door_by_lock_;
  }
  for (const auto& entry : entities_) {
    Door* door = entry.second->door.get();
    if (door != nullptr && door->lock.address() == lock_object) {
      last_door_by_lock_ = door;
      return door;
    }
  }
  return nullptr;
}

StandInGame::Door* StandInGame::door_with_component(std::uint64_t component) {
  for (const auto& entry : entities_) {
    Door* door = entry.second->door.get();
    if (door != nullptr && door->component.address() == component) return door;
  }
  return nullptr;
}

StandInGame::Door* StandInGame::door_with_id(std::uint32_t component_id) {
  for (const auto& entry : entities_) {
    Door* door = entry.second->door.get();
    if (door != nullptr && door->component_id == component_id) return door;
  }
  return nullptr;
}

std::uint32_t StandInGame::door_component_id(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).component_id;
}

std::uint64_t StandInGame::door_component_address(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).component.address();
}

std::uint64_t StandInGame::lock_object_address(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).lock.address();
}

float StandInGame::open_ratio(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).ratio;
}

void StandInGame::set_open_ratio(std::uint32_t slot, float ratio) {
  std::lock_guard guard(mutex_);
  Door& door = door_in(slot);
  // Setting the target and stopping the swing as well keeps a later advance() from moving the door
  // away from this ratio.
  door.ratio = ratio;
  door.target = ratio;
  door.swinging = false;
}

int StandInGame::open_requests(std::uint32_t slot) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).open_requests;
}

std::uint64_t StandInGame::layer_flag(std::uint32_t slot, std::uint32_t layer) const {
  std::lock_guard guard(mutex_);
  return door_in(slot).layer_flags.at(layer);
}

void StandInGame::advance(double seconds) {
  std::lock_guard guard(mutex_);
  game_time_ += seconds;
  for (const auto& entry : entities_) {
    Door* door = entry.second->door.get();
    if (door == nullptr || !door->swinging) continue;
    // The swing time is for a full travel of 1: at 2 seconds, a step of 0.5 seconds moves the
    // ratio by 0.25, so a door going from 0 to 1 arrives on the fourth.
    const auto step = static_cast<float>(seconds / door->behaviour.swing_seconds);
    const float gap = door->target - door->ratio;
    // Landing on the target when it is within one step prevents overshooting it and swinging back
    // and forth.
    if (std::fabs(gap) <= step) {
      door->ratio = door->target;
      door->swinging = false;
    } else {
      door->ratio += gap > 0 ? step : -step;
    }
  }
}

double StandInGame::game_time() const {
  std::lock_guard guard(mutex_);
  return game_time_;
}

std::vector<GameCall> StandInGame::calls() const {
  std::lock_guard guard(mutex_);
  return calls_;
}

std::vector<GameCall> StandInGame::calls_since(std::size_t skipped) const {
  std::lock_guard guard(mutex_);
  // `skipped` counts from the start of the log, so a count taken before clear_calls no longer
  // fits. The check also keeps the iterator below from passing the end.
  if (skipped >= calls_.size()) return {};
  return std::vector<GameCall>(calls_.begin() + static_cast<std::ptrdiff_t>(skipped), calls_.end());
}

void StandInGame::clear_calls() {
  std::lock_guard guard(mutex_);
  calls_.clear();
}

void StandInGame::record_calls(bool on) {
  std::lock_guard guard(mutex_);
  // Switching this off stops only the log: calls still act on the doors and run the hook, and
  // earlier entries stay.
  recording_calls_ = on;
}

void StandInGame::on_call(std::function<void(GameFunction)> hook) {
  // An empty function becomes a null pointer, because with_game tests only the pointer and calling
  // an empty std::function throws.
  auto shared =
      hook ? std::make_shared<const std::function<void(GameFunction)>>(std::move(hook)) : nullptr;
  std::lock_guard guard(mutex_);
  // A game call that has already picked up the old hook may still run it after this returns.
  call_hook_ = std::move(shared);
}

}  // namespace ravelhatch::standin
