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
#include "platform/host_os.hpp"

namespace ravelhatch::game::fakes {

inline constexpr std::uint64_t page = 4096;

class TestPages {
 public:
  explicit TestPages(std::size_t pages) : size_(pages * page) {
    base_ = platform::reserve_memory(size_);
    if (base_ == nullptr) throw std::runtime_error("cannot reserve test pages");
  }
  ~TestPages() {
    if (base_ != nullptr) platform::release_memory(base_, size_);
  }
  TestPages(const TestPages&) = delete;
  TestPages& operator=(const TestPages&) = delete;

  std::uint64_t address(std::size_t index) const {
    return reinterpret_cast<std::uint64_t>(base_) + index * page;
  }
  std::byte* bytes(std::size_t index) const { return reinterpret_cast<std::byte*>(address(index)); }

  // Commits page `index` for reading and writing, then gives it `access`.
  void commit(std::size_t index, platform::PageAccess access = platform::PageAccess::read_write) {
    if (!platform::commit_memory(bytes(index), page, platform::PageAccess::read_write) ||
        !platform::protect_memory(bytes(index), page, access)) {
      throw std::runtime_error("cannot commit a test page");
    }
  }
  void protect(std::size_t index, platform::PageAccess access) {
    if (!platform::protect_memory(bytes(index), page, access)) {
      throw std::runtime_error("cannot protect a test page");
    }
  }
  // Gives the whole reservation back; its addresses are then unmapped.
  void release() {
    platform::release_memory(base_, size_);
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
    page_ = platform::reserve_memory(page, where_);
    if (page_ == nullptr) throw std::runtime_error("cannot place a page before a hole");
    platform::commit_memory(page_, page, platform::PageAccess::read_write);
  }
  ~PageBeforeAHole() { platform::release_memory(page_, page); }
  PageBeforeAHole(const PageBeforeAHole&) = delete;
  PageBeforeAHole& operator=(const PageBeforeAHole&) = delete;

  std::uint64_t readable() const { return reinterpret_cast<std::uint64_t>(page_); }
  std::uint64_t hole() const { return readable() + page; }

 private:
  void* where_ = nullptr;
  void* page_ = nullptr;
};

// Points the remembered host record at a log that the test reads, for the length of a test.
class LogCapture {
 public:
  LogCapture() {
    record_.size = sizeof record_;
    record_.abi_major = 1;
    record_.abi_minor = 2;
    record_.ctx = &lines_;
    record_.log = &keep;
    previous_ = host::host_api.exchange(&record_);
  }
  ~LogCapture() { host::host_api.store(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    std::int32_t level;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
  };
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const Line& line : lines_) texts.push_back(line.text);
    return texts;
  }

 private:
  static void keep(void* ctx, std::int32_t level, const host::TextView* line) {
    static_cast<std::vector<Line>*>(ctx)->push_back({level, std::string(line->data, line->size)});
  }

  host::HostApi record_{};
  const host::HostApi* previous_ = nullptr;
  std::vector<Line> lines_;
};

// Why the tests that need a page that cannot be read are skipped under Wine.
inline const char* const wine_reads_protected_pages =
    "under Wine ReadProcessMemory reads PAGE_NOACCESS, guard and reserved pages without failing, "
    "so a page that cannot be read cannot be made; this holds natively and on Windows";

}  // namespace ravelhatch::game::fakes
