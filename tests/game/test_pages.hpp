#pragma once

// Pages of the real process for the tests of guarded reads and of the region walk: a
// reservation of a few pages whose access each test sets page by page.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/abi.hpp"
#include "host/host_record.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::game::fakes {

inline constexpr std::uint64_t page = 4096;

class TestPages {
 public:
  explicit TestPages(std::size_t pages) : size_(pages * page) {
    base_ = standin::reserve_memory(size_);
    if (base_ == nullptr) throw std::runtime_error("cannot reserve test pages");
  }
  ~TestPages() {
    if (base_ != nullptr) standin::release_memory(base_, size_);
  }
  TestPages(const TestPages&) = delete;
  TestPages& operator=(const TestPages&) = delete;

  [[nodiscard]] std::uint64_t address(std::size_t index) const {
    return reinterpret_cast<std::uint64_t>(base_) + index * page;
  }
  [[nodiscard]] std::byte* bytes(std::size_t index) const {
    return reinterpret_cast<std::byte*>(address(index));
  }

  // Commits page `index` for reading and writing, then gives it `access`.
  void commit(std::size_t index, standin::PageAccess access = standin::PageAccess::read_write) {
    if (!standin::commit_memory(bytes(index), page, standin::PageAccess::read_write) ||
        !standin::protect_memory(bytes(index), page, access)) {
      throw std::runtime_error("cannot commit a test page");
    }
  }
  void protect(std::size_t index, standin::PageAccess access) {
    if (!standin::protect_memory(bytes(index), page, access)) {
      throw std::runtime_error("cannot protect a test page");
    }
  }
  // Gives the whole reservation back; its addresses are then unmapped.
  void release() {
    standin::release_memory(base_, size_);
    base_ = nullptr;
  }

 private:
  std::size_t size_;
  void* base_;
};

// A page that stays readable, followed by address space with nothing mapped.
class PageBeforeAHole {
 public:
  PageBeforeAHole() {
    TestPages probe(2);
    where_ = probe.bytes(0);
    probe.release();
    page_ = standin::reserve_memory(page, where_);
    if (page_ == nullptr) throw std::runtime_error("cannot place a page before a hole");
    if (!standin::commit_memory(page_, page, standin::PageAccess::read_write)) {
      standin::release_memory(page_, page);
      throw std::runtime_error("cannot commit the page before a hole");
    }
  }
  ~PageBeforeAHole() { standin::release_memory(page_, page); }
  PageBeforeAHole(const PageBeforeAHole&) = delete;
  PageBeforeAHole& operator=(const PageBeforeAHole&) = delete;

  [[nodiscard]] std::uint64_t readable() const { return reinterpret_cast<std::uint64_t>(page_); }
  [[nodiscard]] std::uint64_t hole() const { return readable() + page; }

 private:
  void* where_ = nullptr;
  void* page_ = nullptr;
};

}  // namespace ravelhatch::game::fakes
