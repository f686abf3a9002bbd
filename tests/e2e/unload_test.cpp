// The shipped library as a host loads and unloads it: LoadLibrary, init, ticks on a script thread,
// shutdown, FreeLibrary. A tick that is still inside a game function when shutdown stops waiting
// returns into a library that stays loaded, calls the game no more and logs nothing; the process
// runs on. After a shutdown that had no tick to wait for, the library is unloaded. On the real
// clock: shutdown gives up after its 250 ms.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/line.hpp"
#include "host/log.hpp"
#include "standin/host_os.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/logged_lines.hpp"
#include "support/plugin_with_its_own_ini.hpp"
#include "support/stuck_door.hpp"

namespace ravelhatch::testing {
namespace {

using namespace std::chrono_literals;
using game::GameFunction;
using game::GameFunctions;

constexpr double step = 0.25;

// A copy of the shipped library in a plug-in folder of its own, with settings that make every tick
// of 0.25 s an interval tick without a start delay, in a stand-in host that binds it to the
// stand-in game at its first tick. The one door stays shut, so that every scan calls the game.
class Unloading : public ::testing::Test {
 protected:
  Unloading() {
    game_.add_entity(stuck_door_at(1.0f));
    host_.options.target_image_base = game_.image_base();
  }

  const InstalledPlugin installed_{"ravelhatch", "start_delay_s = 0\ninterval_ms = 250\n"};
  const std::string library_ = installed_.library();
  standin::StandInGame game_;
  standin::StandInHost host_{library_};
};

TEST_F(Unloading, AfterAShutdownWithoutATickTheLibraryIsGone) {
  ASSERT_EQ(host_.init(), 0);
  // On the real clock the image scan may take more than one tick on a busy machine: ticks go on
  // until one has called the game.
  for (int n = 0; n < 10'000 && game_.calls().empty(); ++n) host_.tick(step);
  ASSERT_FALSE(game_.calls().empty()) << "no tick called the game";
  host_.shutdown();
  ASSERT_TRUE(standin::library_is_loaded(library_));
  host_.unload();
  EXPECT_FALSE(standin::library_is_loaded(library_));
}

// The script thread ticks until a tick is inside get_model_info_by_id, and it stays there,
// told so by a handshake, until the test lets it go. Shutdown on the test's thread waits for it
// the 250 ms of its bound and returns; the host then unloads the library.
TEST_F(Unloading, ATickThatOutlastsShutdownReturnsIntoTheLibraryAndCallsTheGameNoMore) {
  ASSERT_EQ(host_.init(), 0);
  std::atomic<bool> held{false};
  std::promise<void> inside;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  game_.on_call([&](GameFunction called) {
    if (called != &GameFunctions::get_model_info_by_id || held.exchange(true)) return;
    inside.set_value();
    released.wait();
  });
  std::thread script([&] {
    for (int n = 0; n < 10'000 && !held.load(); ++n) host_.tick(step);
  });
  const bool got_inside = inside.get_future().wait_for(60s) == std::future_status::ready;
  if (!got_inside) {
    script.join();
    FAIL() << "no tick reached get_model_info_by_id";
  }

  host_.shutdown();
  const std::size_t calls = game_.calls().size();
  const long services = host_.service_calls();
  const std::vector<std::string> texts = host_.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2],
            logged_text(host::line<host::MessageId::tick_outlasted_shutdown>("250")));
  host_.unload();
  EXPECT_TRUE(standin::library_is_loaded(library_))
      << "the library was unloaded while a tick was inside the game";

  release.set_value();
  script.join();
  game_.on_call({});
  EXPECT_EQ(game_.calls().size(), calls) << "the game was called after shutdown returned";
  EXPECT_EQ(host_.service_calls(), services) << "the host was called after shutdown returned";
  // The process runs on: the host's ticks reach nothing of the plug-in.
  host_.tick(step);
  EXPECT_EQ(game_.calls().size(), calls);
}

}  // namespace
}  // namespace ravelhatch::testing
