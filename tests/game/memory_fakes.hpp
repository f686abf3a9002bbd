#pragma once

// Stand-ins for the two seams of the game room: memory that exists only in a test's table, and
// an address space of regions that a test lists. Neither touches the addresses they serve, so a
// test can put "game memory" where nothing is mapped and prove that only guarded reads reach it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "game/guarded_read.hpp"
#include "game/image_scan.hpp"

namespace ravelhatch::game::fakes {

// Bytes at chosen addresses. A copy that starts outside every segment or on an unreadable
// address fails; one that runs past its segment's end (or into an unreadable address) copies
// the bytes before it and reports the shorter count, as the system calls may.
class FakeMemory final : public MemoryReader {
 public:
  struct Request {
    std::uint64_t address;
    std::size_t count;
    friend bool operator==(const Request&, const Request&) = default;
  };

  // Puts `bytes` at `address`; later writes replace earlier bytes where they overlap a segment.
  void put(std::uint64_t address, std::vector<std::uint8_t> bytes) {
    for (auto& [start, segment] : segments_) {
      if (address >= start && address + bytes.size() <= start + segment.size()) {
        std::copy(bytes.begin(), bytes.end(),
                  segment.begin() + static_cast<std::ptrdiff_t>(address - start));
        return;
      }
    }
    segments_[address] = std::move(bytes);
  }
  template <typename T>
  void put_value(std::uint64_t address, const T& value) {
    std::vector<std::uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    put(address, std::move(bytes));
  }
  void zeros(std::uint64_t address, std::size_t count) {
    put(address, std::vector<std::uint8_t>(count, 0));
  }
  void make_unreadable(std::uint64_t address) { unreadable_.insert(address); }

  [[nodiscard]] bool copy(std::uint64_t address, void* destination, std::size_t count,
                          std::size_t& copied) const override {
    requests_.push_back({address, count});
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < count) {
      const std::optional<std::uint8_t> byte = byte_at(address + done);
      if (!byte.has_value()) break;
      out[done++] = *byte;
    }
    if (done == 0) return false;
    copied = done;
    return true;
  }

  [[nodiscard]] const std::vector<Request>& requests() const { return requests_; }
  void forget_requests() { requests_.clear(); }

 private:
  [[nodiscard]] std::optional<std::uint8_t> byte_at(std::uint64_t address) const {
    if (unreadable_.contains(address)) return std::nullopt;
    auto after = segments_.upper_bound(address);
    if (after == segments_.begin()) return std::nullopt;
    const auto& [start, segment] = *std::prev(after);
    if (address - start >= segment.size()) return std::nullopt;
    return segment[address - start];
  }

  std::map<std::uint64_t, std::vector<std::uint8_t>> segments_;
  std::set<std::uint64_t> unreadable_;
  mutable std::vector<Request> requests_;
};

// An address space made of the regions a test lists; anything between them is free, and the
// system has no answer above `end`.
class FakeRegions final : public RegionQuery {
 public:
  void add(platform::MemoryRegion region) { regions_[region.base] = region; }
  void set_end(std::uint64_t end) { end_ = end; }
  // Answers this region for one exact address, whatever holds it.
  void answer(std::uint64_t address, platform::MemoryRegion region) { forced_[address] = region; }

  [[nodiscard]] std::optional<platform::MemoryRegion> region_at(
      std::uint64_t address) const override {
    queries_.push_back(address);
    if (const auto forced = forced_.find(address); forced != forced_.end()) return forced->second;
    if (address >= end_) return std::nullopt;
    auto after = regions_.upper_bound(address);
    const std::uint64_t free_start = address & ~std::uint64_t{0xFFF};
    if (after != regions_.begin()) {
      const platform::MemoryRegion& region = std::prev(after)->second;
      if (address - region.base < region.size) return region;
    }
    const std::uint64_t free_end = after == regions_.end() ? end_ : after->first;
    return platform::MemoryRegion{free_start, 0, free_end - free_start, false};
  }

  [[nodiscard]] const std::vector<std::uint64_t>& queries() const { return queries_; }

 private:
  std::map<std::uint64_t, platform::MemoryRegion> regions_;
  std::map<std::uint64_t, platform::MemoryRegion> forced_;
  std::uint64_t end_ = 0x7FFFFFFF0000;
  mutable std::vector<std::uint64_t> queries_;
};

// Counts the queries that reach the real region walk.
class CountingRegions final : public RegionQuery {
 public:
  [[nodiscard]] std::optional<platform::MemoryRegion> region_at(
      std::uint64_t address) const override {
    ++queries;
    return process_regions().region_at(address);
  }
  mutable int queries = 0;
};

}  // namespace ravelhatch::game::fakes
