#pragma once

// One image of a game build (the supported one unless told otherwise) inside the own process, laid
// out as the game's loaded module: SizeOfImage bytes reserved, the header page committed first (so
// it is the first region of the allocation), each of the seven functions' leading bytes at its RVA
// on an executable page with its jump slot pointing where the owner says, and data pages for the
// values the plug-in reads from the image. Knobs change what a test needs changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "game/builds/known_builds.hpp"
#include "standin/stand_in_build.hpp"

namespace ravelhatch::standin {

class StandInImage {
 public:
  // Where each function's slot points, in the order of game::game_functions.
  using Implementations = std::array<std::uint64_t, game::game_functions.size()>;

  // Throws std::runtime_error when the memory cannot be had.
  StandInImage(const game::GameBuild& build, const Implementations& implementations);
  ~StandInImage();
  StandInImage(const StandInImage&) = delete;
  StandInImage& operator=(const StandInImage&) = delete;

  [[nodiscard]] std::uint64_t base() const { return base_; }
  [[nodiscard]] std::uint64_t address_of(game::GameFunction function) const;

  // Header knobs.
  void set_time_date_stamp(std::uint32_t value);
  void set_size_of_image(std::uint32_t value);
  // Moves the PE header to `e_lfanew`, as far as it fits in the header page.
  void set_e_lfanew(std::uint32_t e_lfanew);
  void make_header_unreadable();

  // Function knobs: one changed byte among the compared ones, or a page that cannot be read.
  void change_function_byte(game::GameFunction function, std::size_t offset, std::uint8_t value);
  void make_function_unreadable(game::GameFunction function);
  // The same bytes on a page that can be read and written but not executed, as in a copy of the
  // game's file mapped as data.
  void make_function_data(game::GameFunction function);
  void make_all_functions_data();

  // Writes a value at `rva` on a data page; the page is committed for reading and writing when
  // it is not yet.
  template <typename T>
  void write(std::uint64_t rva, const T& value) {
    std::byte* place = writable(rva, sizeof value);
    std::memcpy(place, &value, sizeof value);
  }
  // Makes the page that holds `rva` unreadable (a data page or a function page).
  void make_page_unreadable(std::uint64_t rva);

 private:
  [[nodiscard]] std::byte* at(std::uint64_t rva) const {
    return reinterpret_cast<std::byte*>(base_ + rva);
  }
  std::byte* writable(std::uint64_t rva, std::size_t size);
  void commit_page(std::uint64_t page_rva);
  void write_header(std::uint32_t e_lfanew);
  void write_functions(const Implementations& implementations);

  game::GameBuild build_;
  std::uint64_t base_ = 0;
  std::uint32_t e_lfanew_ = 0;
  std::uint32_t time_date_stamp_ = 0;
  std::uint32_t size_of_image_ = 0;
  std::set<std::uint64_t> data_pages_;
};

}  // namespace ravelhatch::standin
