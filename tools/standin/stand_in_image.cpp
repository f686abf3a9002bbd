#include "standin/stand_in_image.hpp"

#include <stdexcept>
#include <string>

#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "standin/game_layout.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::standin {

using game::GameFunction;

namespace {

constexpr std::uint64_t page_size = 4096;
// Clears the low 12 bits: 0x12345 gives 0x12000.
constexpr std::uint64_t page_of(std::uint64_t rva) { return rva & ~(page_size - 1); }

// The function pages are only ever executable (or made unreadable by a knob); no data page of
// the image may share a page with one.
bool on_function_page(const game::GameBuild& build, std::uint64_t rva) {
  for (const GameFunction function : game::game_functions) {
    if (page_of(build.row(function).rva) == page_of(rva)) return true;
  }
  return false;
}

void require(bool succeeded, const char* what) {
  if (!succeeded) throw std::runtime_error(std::string("stand-in image: ") + what + " failed");
}

}  // namespace

StandInImage::StandInImage(const game::GameBuild& build, const Implementations& implementations)
    : build_(build) {
  // Protection applies to whole system pages, so with larger ones a change to 4096 bytes would
  // also hit neighbouring pages.
  if (memory_page_size() != page_size) {
    throw std::runtime_error("stand-in image: the page size is not 4096");
  }
  const std::size_t size = build_.identity.size_of_image;
  void* reserved = reserve_memory(size);
  require(reserved != nullptr, "reserving SizeOfImage bytes");
  base_ = reinterpret_cast<std::uint64_t>(reserved);
  try {
    // The header page first, so that it is the first region of the allocation.
    commit_page(0);
    // Both must be set before write_header, which copies them into the page.
    time_date_stamp_ = build_.identity.time_date_stamp;
    size_of_image_ = build_.identity.size_of_image;
    write_header(game_layout::default_e_lfanew);
    write_functions(implementations);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the reservation is given back
    // here.
    release_memory(reserved, size);
    throw;
  }
}

StandInImage::~StandInImage() {
  // Uses the build's own size, because size_of_image_ may have been changed by a knob and no
  // longer match the reservation.
  release_memory(reinterpret_cast<void*>(base_), build_.identity.size_of_image);
}

std::uint64_t StandInImage::address_of(GameFunction function) const {
  return base_ + build_.row(function).rva;
}

void StandInImage::commit_page(std::uint64_t page_rva) {
  if (data_pages_.contains(page_rva)) return;
  require(commit_memory(at(page_rva), page_size, PageAccess::read_write), "committing a data page");
  data_pages_.insert(page_rva);
}

std::byte* StandInImage::writable(std::uint64_t rva, std::size_t size) {
  // Only the page of the first byte is committed, so a value must not straddle two: 8 bytes at
  // 0x1FFC would end at 0x2003 and are refused.
  if (on_function_page(build_, rva) || page_of(rva) != page_of(rva + size - 1) ||
      rva + size > build_.identity.size_of_image) {
    throw std::logic_error("stand-in image: not a place for data");
  }
  commit_page(page_of(rva));
  return at(rva);
}

void StandInImage::write_header(std::uint32_t e_lfanew) {
  std::byte* header = at(0);
  // Rebuilding wipes the page, so a PE header at an earlier e_lfanew vanishes, and so does
  // anything written to page 0 through write().
  std::memset(header, 0, page_size);
  const std::uint16_t mz = 0x5A4D;
  std::memcpy(header, &mz, sizeof mz);
  std::memcpy(header + game_layout::e_lfanew_offset, &e_lfanew, sizeof e_lfanew);
  e_lfanew_ = e_lfanew;
  // The PE header goes where e_lfanew points, as far as it fits; an e_lfanew that overlaps the
  // field itself leaves the PE header out.
  if (e_lfanew < game_layout::e_lfanew_offset + 4) return;
  struct PeStart {
    std::uint32_t signature;  // "PE\0\0"
    std::uint16_t machine;    // x86-64
    std::uint16_t sections;
    std::uint32_t time_date_stamp;
  };
  const PeStart pe{0x00004550, 0x8664, 1, time_date_stamp_};
  // The struct is 12 bytes without padding, so it fits up to e_lfanew 4084; beyond that these
  // fields stay zero.
  if (e_lfanew + sizeof pe <= page_size) std::memcpy(header + e_lfanew, &pe, sizeof pe);
  const std::uint16_t optional_magic = 0x20B;  // PE32+
  if (e_lfanew + 26 <= page_size) std::memcpy(header + e_lfanew + 24, &optional_magic, 2);
  const std::uint64_t size_place = e_lfanew + game_layout::size_of_image_offset;
  if (size_place + 4 <= page_size) std::memcpy(header + size_place, &size_of_image_, 4);
}

void StandInImage::set_time_date_stamp(std::uint32_t value) {
  time_date_stamp_ = value;
  write_header(e_lfanew_);
}

void StandInImage::set_size_of_image(std::uint32_t value) {
  size_of_image_ = value;
  write_header(e_lfanew_);
}

void StandInImage::set_e_lfanew(std::uint32_t e_lfanew) { write_header(e_lfanew); }

// Use this after the other header knobs: they write to the page without first making it writable.
void StandInImage::make_header_unreadable() { make_page_unreadable(0); }

void StandInImage::write_functions(const Implementations& implementations) {
  for (std::size_t i = 0; i < game::game_functions.size(); ++i) {
    const game::GameFunctionRow& row = build_.row(game::game_functions[i]);
    std::byte* page = at(page_of(row.rva));
    require(commit_memory(page, page_size, PageAccess::read_write), "committing a function page");
    // jmp qword ptr [rip + count - 6], the rest of the compared bytes, then the slot.
    std::memcpy(at(row.rva), row.expected_bytes.data(), row.expected_bytes.size());
    std::memcpy(at(row.rva + row.expected_bytes.size()), &implementations[i], 8);
    require(protect_memory(page, page_size, PageAccess::read_execute),
            "making a function page executable");
  }
}

void StandInImage::change_function_byte(GameFunction function, std::size_t offset,
                                        std::uint8_t value) {
  const game::GameFunctionRow& row = build_.row(function);
  if (offset >= row.expected_bytes.size()) {
    throw std::logic_error("stand-in image: the byte is not among the compared ones");
  }
  std::byte* page = at(page_of(row.rva));
  // The page is normally not writable, so it is opened for the change. Afterwards it is executable
  // again, even if another knob had made it data or unreadable.
  require(protect_memory(page, page_size, PageAccess::read_write), "opening a function page");
  std::memcpy(at(row.rva + offset), &value, 1);
  require(protect_memory(page, page_size, PageAccess::read_execute),
          "making a function page executable");
}

void StandInImage::make_function_unreadable(GameFunction function) {
  make_page_unreadable(build_.row(function).rva);
}

void StandInImage::make_function_data(GameFunction function) {
  const std::uint64_t rva = build_.row(function).rva;
  // Every function on the same page is affected too.
  require(protect_memory(at(page_of(rva)), page_size, PageAccess::read_write),
          "making a function page data");
}

void StandInImage::make_all_functions_data() {
  for (const GameFunction function : game::game_functions) make_function_data(function);
}

void StandInImage::make_page_unreadable(std::uint64_t rva) {
  // An untouched data page must be committed before it can be protected; function pages already
  // are. The page stays in data_pages_, so a later write() does not make it accessible again.
  if (!on_function_page(build_, rva)) commit_page(page_of(rva));
  require(protect_memory(at(page_of(rva)), page_size, PageAccess::none), "protecting a page");
}

}  // namespace ravelhatch::standin
