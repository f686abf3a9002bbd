#include "plugin/state_cell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "support/eventually.hpp"
#include "support/held_on_another_thread.hpp"

namespace ravelhatch::plugin {
namespace {

using namespace std::chrono_literals;

// The counter belongs to the test and must be declared before the cell: locals are destroyed in
// reverse order, and the cell's last state still decrements it.
struct CountedState {
  CountedState(int& alive_count, int state_id) : alive(alive_count), id(state_id) { ++alive; }
  ~CountedState() { --alive; }
  int& alive;
  int id;
  int ticks = 0;
};

using Cell = StateCell<CountedState>;
using Entry = Cell::Entry;
using testing::eventually;
using testing::HeldOnAnotherThread;

// The pauses of the threads that waited for a lock made with counted_pause: a thread that paused
// has found the lock held and looks again, so it is seen waiting.
std::atomic<long> pauses{0};
void counted_pause(int looks) {
  pauses.fetch_add(1);
  pause_between_looks(looks);
}

template <typename Result>
bool ready(const std::future<Result>& future) {
  return future.wait_for(0s) == std::future_status::ready;
}

// Runs `body` in `cell` as a tick does, with nothing to report on a fault.
template <typename Body>
Entry run_in(Cell& cell, Body body) {
  return cell.run(body, [] {});
}

// A tick on another thread, kept inside its body (with the lock held) until released.
HeldOnAnotherThread tick_held_in_its_body(Cell& cell) {
  return HeldOnAnotherThread([&cell](const HeldOnAnotherThread::Hold& hold) {
    EXPECT_EQ(run_in(cell, [&hold](CountedState&) { hold(); }), Entry::ran);
  });
}

TEST(StateLock, TryFailsCleanlyForTheThreadThatHoldsIt) {
  StateLock lock;
  ASSERT_TRUE(lock.try_acquire());
  EXPECT_FALSE(lock.try_acquire());
  lock.release();
  // One release is enough, which shows that the refused try above left no second hold behind.
  EXPECT_TRUE(lock.try_acquire());
  lock.release();
}

TEST(StateLock, WaitingAcquireByTheHolderThrowsInsteadOfDeadlocking) {
  StateLock lock;
  lock.acquire();
  EXPECT_THROW(lock.acquire(), std::logic_error);
  lock.release();
}

TEST(StateLock, WaitingAcquireWaitsForAnotherHolder) {
  StateLock lock(&counted_pause);
  ASSERT_TRUE(lock.try_acquire());
  const long before = pauses.load();
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    lock.acquire();
    acquired = true;
    lock.release();
  });
  ASSERT_TRUE(eventually([&] { return pauses.load() > before || acquired.load(); }));
  EXPECT_FALSE(acquired.load()) << "acquire returned while another thread held the lock";
  lock.release();
  waiter.join();
  EXPECT_TRUE(acquired.load());
}

// The wait of shutdown: not for a free lock nor for the calling thread's own hold, and for
// another thread's hold until it leaves or the caller gives up, asked after every look.
TEST(StateLock, WaitsWhileAnotherThreadHoldsItOnly) {
  StateLock lock;
  int asked = 0;
  const auto ask = [&asked] {
    ++asked;
    return false;
  };
  EXPECT_TRUE(lock.wait_while_held_elsewhere(ask));
  ASSERT_TRUE(lock.try_acquire());
  EXPECT_TRUE(lock.wait_while_held_elsewhere(ask));
  EXPECT_EQ(asked, 0);
  lock.release();

  std::atomic<bool> leave{false};
  // Two things keep this thread: first hold(), then the loop on `leave`. After holder.release() it
  // still owns the lock until `leave` is set.
  HeldOnAnotherThread holder([&](const HeldOnAnotherThread::Hold& hold) {
    ASSERT_TRUE(lock.try_acquire());
    hold();
    while (!leave.load()) std::this_thread::yield();
    lock.release();
  });
  // The callback returns true at its third call, which ends the wait with false and leaves `asked`
  // at 3.
  EXPECT_FALSE(lock.wait_while_held_elsewhere([&asked] { return ++asked == 3; }));
  EXPECT_EQ(asked, 3);
  holder.release();
  // The first question lets the holder go, so the wait can end with true. The limit turns an
  // endless wait into a failure.
  EXPECT_TRUE(lock.wait_while_held_elsewhere([&asked, &leave] {
    leave.store(true);
    return ++asked > 1'000'000;
  }));
}

TEST(StateCell, ATickWithoutStateDoesNothing) {
  Cell cell;
  bool ran = false;
  EXPECT_EQ(run_in(cell, [&](CountedState&) { ran = true; }), Entry::empty);
  EXPECT_FALSE(ran);
}

TEST(StateCell, InstallingReplacesAndReleasesTheOldState) {
  int alive = 0;
  Cell cell;
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  cell.hold().install(std::make_unique<CountedState>(alive, 2));
  EXPECT_EQ(alive, 1);
  int seen = 0;
  EXPECT_EQ(run_in(cell, [&](CountedState& state) { seen = state.id; }), Entry::ran);
  EXPECT_EQ(seen, 2);
}

TEST(StateCell, ATickInsideATickIsSkippedNotDeadlocked) {
  int alive = 0;
  Cell cell;
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  Entry inner = Entry::ran;
  EXPECT_EQ(run_in(cell,
                   [&](CountedState& state) {
                     ++state.ticks;
                     inner = run_in(cell, [](CountedState& again) { ++again.ticks; });
                   }),
            Entry::ran);
  EXPECT_EQ(inner, Entry::busy);
  EXPECT_EQ(run_in(cell, [](CountedState& state) { EXPECT_EQ(state.ticks, 1); }), Entry::ran);
}

TEST(StateCell, ATickOnAnotherThreadIsSkippedWhileTheLockIsHeld) {
  int alive = 0;
  Cell cell;
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  const HeldOnAnotherThread holder = tick_held_in_its_body(cell);
  bool ran = false;
  EXPECT_EQ(run_in(cell, [&](CountedState&) { ran = true; }), Entry::busy);
  EXPECT_FALSE(ran);
}

TEST(StateCell, InstallWaitsForATickInProgress) {
  int alive = 0;
  Cell cell(&counted_pause);
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  HeldOnAnotherThread ticker = tick_held_in_its_body(cell);
  const long before = pauses.load();
  auto installed = std::async(
      std::launch::async, [&] { cell.hold().install(std::make_unique<CountedState>(alive, 2)); });
  ASSERT_TRUE(eventually([&] { return pauses.load() > before || ready(installed); }));
  EXPECT_FALSE(ready(installed)) << "install went ahead while a tick was in progress";
  ticker.release();
  installed.get();
  EXPECT_EQ(alive, 1);
}

TEST(StateCell, AFaultIsContainedAndMarksTheLockForGood) {
  int alive = 0;
  Cell cell;
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  EXPECT_EQ(run_in(cell,
                   [](CountedState& state) {
                     ++state.ticks;
                     throw std::out_of_range("index");
                   }),
            Entry::fault_contained);

  bool ran = false;
  EXPECT_EQ(run_in(cell, [&](CountedState&) { ran = true; }), Entry::faulted);
  EXPECT_FALSE(ran);

  // A later install meets the mark: it throws, discards the new state and keeps the old one.
  EXPECT_THROW(cell.hold().install(std::make_unique<CountedState>(alive, 2)), std::runtime_error);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(run_in(cell, [](CountedState&) {}), Entry::faulted);
}

// A fault's report runs with the lock still held: nothing else enters the cell meanwhile, so
// the line it logs comes before anything that waits for the tick.
TEST(StateCell, AFaultIsReportedWithTheLockStillHeld) {
  int alive = 0;
  Cell cell;
  cell.hold().install(std::make_unique<CountedState>(alive, 1));
  Entry inside_report = Entry::ran;
  EXPECT_EQ(cell.run([](CountedState&) { throw std::out_of_range("index"); },
                     [&] { inside_report = run_in(cell, [](CountedState&) {}); }),
            Entry::fault_contained);
  EXPECT_EQ(inside_report, Entry::busy);
}

}  // namespace
}  // namespace ravelhatch::plugin
