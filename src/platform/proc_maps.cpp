/*
 * Turns text in the format of /proc/self/maps into memory regions in ascending order, gaps
 * included. Text passes from the source through a fixed buffer that is cut into lines, a line is
 * parsed into a mapping, and the walk compares that mapping with its predecessor to find where an
 * allocation starts. Reader and walk only move forward, so successive calls share one pass and a
 * lower address needs a new walk over a source read from its start. Lines that do not parse are
 * skipped without an error.
 */
#include "platform/proc_maps.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

namespace ravelhatch::platform::maps {
namespace {

// Takes the text up to the next blank (or the end) off the front of `rest`.
std::string_view next_field(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t blank = rest.find(' ');
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
  return field;
}

bool parse_number(std::string_view text, std::uint64_t& value, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text has to be a number: "10z" stops early and fails, as do an empty field and a
  // value beyond 64 bits.
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;
  // Without the cast, bytes above 0x7f could be sign-extended and disturb the upper bits.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

std::optional<Mapping> parse_mapping(std::string_view line) {
  Mapping mapping;
  // Each call shortens `line`, so the order must match the text; what remains after the inode is
  // the name, inner blanks included.
  const std::string_view range = next_field(line);
  const std::string_view perms = next_field(line);
  const std::string_view offset = next_field(line);
  mapping.device = text_hash(next_field(line));
  const std::string_view inode = next_field(line);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos || perms.size() < 3 ||
      !parse_number(range.substr(0, dash), mapping.start, 16) ||
      !parse_number(range.substr(dash + 1), mapping.end, 16) ||
      !parse_number(offset, mapping.offset, 16) || !parse_number(inode, mapping.inode, 10) ||
      mapping.end <= mapping.start) {
    return std::nullopt;
  }
  mapping.readable = perms[0] == 'r';
  mapping.writable = perms[1] == 'w';
  mapping.executable = perms[2] == 'x';
  const std::size_t name_start = line.find_first_not_of(' ');
  mapping.name = text_hash(name_start == std::string_view::npos ? std::string_view{}
                                                                : line.substr(name_start));
  return mapping;
}

bool continues(const Mapping& before, const Mapping& after) {
  if (before.end != after.start) return false;
  if (before.inode == 0 && after.inode == 0) {
    return before.device == after.device && before.name == after.name;
  }
  // A file mapping 0x1000-0x3000 at offset 0 is continued at 0x3000 only by offset 0x2000 of the
  // same file.
  return before.inode == after.inode && before.device == after.device &&
         after.offset == before.offset + (before.end - before.start);
}

MemoryRegion free_region(std::uint64_t address, std::uint64_t next_start) {
  // With 4096-byte pages, address 0x1234 before a mapping at 0x5000 gives base 0x1000 and size
  // 0x4000. The address must lie below both limits, or the size wraps around.
  const std::uint64_t base = address & ~(page_size - 1);
  const std::uint64_t end = next_start < user_space_end ? next_start : user_space_end;
  return MemoryRegion{base, 0, end - base, false};
}

MemoryRegion mapped_region(const Mapping& mapping, std::uint64_t allocation_base) {
  const bool accessible = mapping.readable || mapping.writable || mapping.executable;
  return MemoryRegion{mapping.start,    allocation_base,  mapping.end - mapping.start, accessible,
                      mapping.readable, mapping.writable, mapping.executable};
}

std::optional<Mapping> MapsReader::next() {
  std::string_view line;
  while (next_line(line)) {
    if (std::optional<Mapping> mapping = parse_mapping(line)) return mapping;
  }
  return std::nullopt;
}

// The line points into buffer_ and holds only until the next call, which may move the bytes.
bool MapsReader::next_line(std::string_view& line) {
  for (;;) {
    const std::string_view held(buffer_ + begin_, end_ - begin_);
    const std::size_t newline = held.find('\n');
    if (newline != std::string_view::npos) {
      begin_ += newline + 1;
      if (skipping_rest_of_line_) {
        skipping_rest_of_line_ = false;
        continue;
      }
      line = held.substr(0, newline);
      return true;
    }
    if (skipping_rest_of_line_) {
      // The tail of a long name could read like a mapping of its own: it is no line.
      begin_ = end_;
      if (!fill()) return false;
      continue;
    }
    // A last line without a newline is still handed out; the call after it finds nothing held and
    // ends.
    if (at_end_) {
      line = held;
      begin_ = end_;
      return !held.empty();
    }
    if (begin_ == 0 && end_ == sizeof buffer_) {
      // A line longer than the buffer: its head is all that counts.
      line = held;
      begin_ = end_;
      skipping_rest_of_line_ = true;
      return true;
    }
    fill();
  }
}

bool MapsReader::fill() {
  if (at_end_) return false;
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  // There is room here, because next_line() deals with a full buffer first; a read of capacity 0
  // would look like the end.
  const std::size_t got = source_.read(buffer_ + end_, sizeof buffer_ - end_);
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  end_ += got;
  return true;
}

std::optional<MemoryRegion> MapsWalk::next() {
  if (after_gap_.has_value()) {
    const Mapping mapping = *after_gap_;
    after_gap_.reset();
    cursor_ = mapping.end;
    return mapped_region(mapping, gap_allocation_base_);
  }
  if (finished_ || cursor_ >= user_space_end) return std::nullopt;
  while (const std::optional<Mapping> mapping = maps_.next()) {
    // This runs for mappings below the cursor too: if 0x2000-0x3000 continues 0x1000-0x2000, a
    // walk from 0x2800 reports the region at 0x2000 with allocation base 0x1000.
    if (!previous_.has_value() || !continues(*previous_, *mapping)) {
      allocation_base_ = mapping->start;
    }
    previous_ = mapping;
    if (cursor_ >= mapping->end) continue;
    if (cursor_ < mapping->start) {
      // The gap first, the mapping at the next call; nothing above the user address space
      // (the vsyscall page) follows a gap.
      if (mapping->start < user_space_end) {
        after_gap_ = mapping;
      } else {
        finished_ = true;
      }
      gap_allocation_base_ = allocation_base_;
      const MemoryRegion gap = free_region(cursor_, mapping->start);
      cursor_ = mapping->start;
      return gap;
    }
    cursor_ = mapping->end;
    return mapped_region(*mapping, allocation_base_);
  }
  finished_ = true;
  // The cursor is still below user_space_end: that was checked on entry, and the loop moves it
  // only when it returns.
  const MemoryRegion rest = free_region(cursor_, user_space_end);
  cursor_ = user_space_end;
  return rest;
}

}  // namespace ravelhatch::platform::maps
