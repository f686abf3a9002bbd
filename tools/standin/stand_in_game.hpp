#pragma once

// The stand-in for the supported game build, used by the tests and the simulator. It lays out
// an image of that build inside the own process (see stand_in_image.hpp) and a small world
// behind it: the focus object, the object pool with its entities, their model records and model
// infos, and doors with their door components and lock objects, all at the offsets of the layout
// it is given (the supported build's, game_layout.hpp, unless told otherwise). A call of a game
// function at image base + RVA jumps through the function's slot into the stand-in's own
// implementation, as in the game, and is recorded with its arguments. What the game does when a
// door function is called is each door's DoorBehaviour; a door function given other fixed
// arguments than those of the build it plays (GameBuild::door_calls) does nothing.
//
// The world's state is kept behind a mutex: the plug-in calls the game functions from its tick
// thread while a test or the simulator changes and reads the world from another. The images'
// knobs (StandInImage) are meant for setting up, before the plug-in runs.
//
// One StandInGame lives at a time in a process: the game functions take no context, so they
// find the live stand-in through a process-wide pointer.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "standin/game_layout.hpp"
#include "standin/object_layout.hpp"
#include "standin/stand_in_build.hpp"
#include "standin/stand_in_image.hpp"

namespace ravelhatch::standin {

// A position as the game stores it: local coordinates within a cell of 32 units, and the cell.
struct CellPosition {
  float local_x = 0;
  float local_y = 0;
  float z = 0;
  std::int16_t cell_x = 0;
  std::int16_t cell_y = 0;

  // The position of world coordinates (x, y, z): x = cell_x * 32 + local_x, and so for y.
  [[nodiscard]] static CellPosition at(float x, float y, float z);
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};
static_assert(sizeof(CellPosition) == 16);

// The five world-ready values; the defaults are the ready ones.
struct GateValues {
  std::uint32_t gate_word = 0;
  std::uint8_t gate_byte_1 = 1;
  std::uint8_t gate_byte_2 = 0;
  std::uint8_t gate_byte_3 = 0;
  std::uint8_t gate_byte_4 = 0;

  [[nodiscard]] static GateValues loading() { return GateValues{1, 0, 0, 0, 0}; }
};

// What the game does with a door when the plug-in calls door_set_open_ratio on its lock object.
struct DoorBehaviour {
  // Seconds of game time (see StandInGame::advance) the door takes to swing from shut to fully
  // open; 0 moves it to the target ratio at once.
  double swing_seconds = 0;
  // The first this many door_set_open_ratio calls have no effect.
  int stuck_attempts = 0;
  // Only calls with force_flag 1 have an effect.
  bool needs_force = false;

  [[nodiscard]] static DoorBehaviour swinging() { return DoorBehaviour{0.5, 0, false}; }
};

struct DoorSpec {
  // The door component id held by the entity; 0 lets the stand-in choose a fresh one.
  std::uint32_t component_id = 0;
  std::uint8_t component_type = 3;  // 3: hinged
  float open_ratio = 0;
  DoorBehaviour behaviour{};
  // The value of the component's lock-object field in place of the lock object's address (0 for
  // a door without a lock object).
  std::optional<std::uint64_t> lock_field{};
  // What get_door_comp answers for the id in place of the component's address (0 for none).
  std::optional<std::uint64_t> reported_component{};
  // Places the component (or the lock object) so that its last byte, and the bytes after its
  // fields, lie on a page that cannot be read (natively, on Windows and under Wine 10; Wine 8
  // reads it anyway).
  bool component_tail_unreadable = false;
  bool lock_tail_unreadable = false;
};

struct EntitySpec {
  CellPosition position{};
  std::uint32_t model_id = 1;
  // The hash in the entity's model record.
  std::uint64_t direct_hash = 0;
  // When set, get_model_info_by_id(model_id) answers a model info with this hash (for every
  // entity with that model id). Without it the model id has no info unless set elsewhere.
  std::optional<std::uint64_t> model_hash{};
  // A door component and lock object for the entity.
  std::optional<DoorSpec> door{};
  // The door component id of an entity without a door; get_door_comp answers 0 for it.
  std::uint32_t door_component_id = 0;
  // The entity's first word; unset: a live object's header. 0 or a small value: a dead object.
  std::optional<std::uint64_t> first_word{};
  // Without a model record the entity's model-record field holds 0.
  bool has_model_record = true;
  // The value of the entity's model-record field in place of its model record's address.
  std::optional<std::uint64_t> model_record_field{};
};

// The shape of the object pool; the stand-in allocates `count` elements of `elem` bytes and
// `count` flag words. A slot is live when its flag word has every bit of `mask`.
struct PoolShape {
  std::uint32_t count = 64;
  std::uint32_t elem = 0x100;
  std::uint32_t mask = 1;
};

// Raw values for the pool descriptor's fields in place of the real ones.
struct PoolDescriptorOverride {
  std::optional<std::uint64_t> data{};
  std::optional<std::uint32_t> elem{};
  std::optional<std::uint32_t> count{};
  std::optional<std::uint64_t> flags{};
  std::optional<std::uint32_t> mask{};
};

struct GameOptions {
  // Without an image only the world exists: nothing in the process looks like the game.
  bool with_image = true;
  PoolShape pool{};
  GateValues gate{};
  CellPosition focus{};
  // The build the images are of: their header, function places and bytes, and world places.
  game::GameBuild build = supported_stand_in_build();
  // Where the game objects behind the world pointers keep their fields.
  ObjectLayout objects = game_layout::objects;
};

using CallArgument = std::variant<std::uint64_t, std::uint32_t, float>;

// One call of a game function, as the stand-in received it.
struct GameCall {
  game::GameFunction function;
  std::vector<CallArgument> arguments;
  // What the function returned, for those that return something.
  std::optional<CallArgument> result;
  // door_set_flag_layer: the eight bytes at the flag address it was given.
  std::uint64_t flag_value = 0;

  // "door_set_open_ratio(0x1f000, 1, 0, 7)": addresses in hex, other integers in decimal.
  [[nodiscard]] std::string text() const;
  friend bool operator==(const GameCall&, const GameCall&) = default;
};
void PrintTo(const GameCall& call, std::ostream* out);

class StandInGame {
 public:
  // Throws std::runtime_error when another StandInGame is alive or the memory cannot be had.
  explicit StandInGame(GameOptions options = {});
  ~StandInGame();
  StandInGame(const StandInGame&) = delete;
  StandInGame& operator=(const StandInGame&) = delete;

  // The images, in the order they were made; every one holds the same world values.
  [[nodiscard]] std::size_t image_count() const;
  [[nodiscard]] StandInImage& image(std::size_t index = 0);
  // The first image's base; 0 without an image.
  [[nodiscard]] std::uint64_t image_base() const;
  // Another image of the supported build, somewhere else in the address space.
  StandInImage& add_image();

  // The world-ready values, in every image.
  void set_gate_values(const GateValues& values);

  // The focus object and its position.
  void place_focus(const CellPosition& position);
  [[nodiscard]] std::uint64_t focus_object_address() const;
  // A raw value for the images' focus-object pointer; reset_focus_pointer puts the real one back.
  void set_focus_pointer(std::uint64_t value);
  void reset_focus_pointer();

  // The object pool. A new shape keeps the entities in the slots it still has (at new
  // addresses) and drops the others.
  void set_pool_shape(const PoolShape& shape);
  [[nodiscard]] PoolShape pool_shape() const;
  void override_pool_descriptor(const PoolDescriptorOverride& values);
  [[nodiscard]] std::uint64_t pool_descriptor_address() const;
  // A raw value for the images' pool pointer; reset_pool_pointer puts the real one back.
  void set_pool_pointer(std::uint64_t value);
  void reset_pool_pointer();

  // Entities, by pool slot. add_entity takes the lowest free slot; both mark the slot live.
  std::uint32_t add_entity(const EntitySpec& spec);
  void place_entity(std::uint32_t slot, const EntitySpec& spec);
  void remove_entity(std::uint32_t slot);
  void move_entity(std::uint32_t slot, const CellPosition& position);
  void set_slot_flags(std::uint32_t slot, std::uint32_t flag_word);
  [[nodiscard]] std::uint64_t entity_address(std::uint32_t slot) const;

  // Model infos by model id: a hash, or none (get_model_info_by_id then answers 0).
  void set_model_info(std::uint32_t model_id, std::optional<std::uint64_t> model_hash);

  // The door of the entity in `slot`.
  [[nodiscard]] std::uint32_t door_component_id(std::uint32_t slot) const;
  [[nodiscard]] std::uint64_t door_component_address(std::uint32_t slot) const;
  [[nodiscard]] std::uint64_t lock_object_address(std::uint32_t slot) const;
  [[nodiscard]] float open_ratio(std::uint32_t slot) const;
  void set_open_ratio(std::uint32_t slot, float ratio);
  // door_set_open_ratio calls that reached the door, effective or not.
  [[nodiscard]] int open_requests(std::uint32_t slot) const;
  // The flag value last set on a layer (0 to 11) of the door's lock object.
  [[nodiscard]] std::uint64_t layer_flag(std::uint32_t slot, std::uint32_t layer) const;

  // Lets game time pass: swinging doors move towards their target.
  void advance(double seconds);
  [[nodiscard]] double game_time() const;

  // Every call of a game function so far, in order.
  [[nodiscard]] std::vector<GameCall> calls() const;
  // The calls after the first `skipped` ones: what a watcher that has seen `skipped` calls has
  // not seen yet.
  [[nodiscard]] std::vector<GameCall> calls_since(std::size_t skipped) const;
  void clear_calls();
  // Calls are recorded to begin with. Recording allocates memory, so a test that counts the
  // plug-in's allocations switches it off.
  void record_calls(bool on);
  // Runs `hook` at the end of every game function, on the thread that called it, after the call
  // is recorded and with the world unlocked: a hook that waits keeps the caller inside the game
  // function, as a game function that takes long would. An empty hook removes it.
  void on_call(std::function<void(game::GameFunction)> hook);

 private:
  struct GameSide;
  struct Door;
  struct Entity;

  // The memory of one game object: zeroed bytes on the heap, or at the end of a committed page
  // that is followed by a page that cannot be read.
  class Block {
   public:
    Block() = default;
    [[nodiscard]] static Block on_heap(std::uint64_t size);
    // The first `readable` bytes of the object lie on the committed page.
    [[nodiscard]] static Block before_unreadable_page(std::uint64_t readable);
    [[nodiscard]] std::byte* bytes() const { return bytes_; }
    [[nodiscard]] std::uint64_t address() const { return reinterpret_cast<std::uint64_t>(bytes_); }

   private:
    struct ReleasePages {
      void operator()(void* pages) const;
    };
    std::unique_ptr<std::byte[]> heap_;
    std::unique_ptr<void, ReleasePages> pages_;
    std::byte* bytes_ = nullptr;
  };

  void write_world_into(StandInImage& image) const;
  void write_world_into_images();
  void write_pool_descriptor();
  void write_entity(std::uint32_t slot);
  void rebuild_pool(const PoolShape& shape);
  [[nodiscard]] const Entity& entity_in(std::uint32_t slot) const;
  // The door of the entity in `slot`; the caller holds the lock and decides what it may change.
  [[nodiscard]] Door& door_in(std::uint32_t slot) const;
  [[nodiscard]] Door* door_with_lock(std::uint64_t lock_object);
  [[nodiscard]] Door* door_with_component(std::uint64_t component);
  [[nodiscard]] Door* door_with_id(std::uint32_t component_id);

  mutable std::mutex mutex_;
  game::GameBuild build_ = supported_stand_in_build();
  ObjectLayout objects_ = game_layout::objects;
  std::vector<std::unique_ptr<StandInImage>> images_;
  GateValues gate_;
  Block focus_object_;
  std::optional<std::uint64_t> focus_pointer_;
  Block pool_descriptor_;
  std::optional<std::uint64_t> pool_pointer_;
  PoolShape shape_;
  PoolDescriptorOverride descriptor_override_;
  std::vector<std::byte> pool_data_;
  std::vector<std::uint32_t> pool_flags_;
  std::map<std::uint32_t, std::unique_ptr<Entity>> entities_;
  // The door door_with_lock found last: an attempt's calls all name the same lock object. Any
  // change of the entities forgets it.
  Door* last_door_by_lock_ = nullptr;
  std::unordered_map<std::uint32_t, Block> model_infos_;
  std::uint32_t next_component_id_ = 0x100;
  double game_time_ = 0;
  std::vector<GameCall> calls_;
  bool recording_calls_ = true;
  // Shared, so that a call takes its copy under the lock without allocating.
  std::shared_ptr<const std::function<void(game::GameFunction)>> call_hook_;
};

}  // namespace ravelhatch::standin
