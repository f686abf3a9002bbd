// The plug-in's boundary end to end: the real library, loaded by the stand-in host.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/line.hpp"
#include "host/version.hpp"
#include "standin/stand_in_host.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::testing {
namespace {

using host::HostStatus;
using host::MessageId;

// A successful init logs these four lines in this order: loading, not_found, summary, registered.
// The tests compare whole line objects rather than the text alone, and an init that ends early is
// checked against the leading part of the same sequence.
const standin::LoggedLine loading = logged(loading_line());
// No ravelhatch.ini lies beside the test programs or in the folder above them.
const standin::LoggedLine not_found = logged(host::line<MessageId::ini_not_found>());
const standin::LoggedLine summary = logged(settings_line());
const standin::LoggedLine registered = logged(host::line<MessageId::tick_registered>());
const std::string shutdown_line = logged_text(host::line<MessageId::shutdown>());

// Copies exactly `size` characters, so the comparison doesn't depend on a terminating zero after
// the view.
std::string text_of(const host::TextView& view) {
  return std::string(view.data, static_cast<std::size_t>(view.size));
}

TEST(Lifecycle, InitLogsLoadingSummaryAndRegistrationByteForByte) {
  standin::StandInHost host;
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(host.lines(),
            (std::vector<standin::LoggedLine>{loading, not_found, summary, registered}));
  EXPECT_EQ(host.live_registrations(), 1u);
}

TEST(Lifecycle, NullPointersReturnOneAndLeaveNoTrace) {
  standin::StandInHost host;
  host::PluginInfo info{};
  host::HostApi record{};
  // Size and major version are filled in with acceptable values, so that the null argument is the
  // only ground for the result 1. The zeroed `info` then shows whether the plug-in wrote to it:
  // its size must still be 0.
  record.size = sizeof record;
  record.abi_major = 1;
  EXPECT_EQ(host.init_raw(nullptr, &info), 1);
  EXPECT_EQ(host.init_raw(&record, nullptr), 1);
  EXPECT_EQ(info.size, 0u);
  EXPECT_EQ(host.register_calls(), 0);
}

// One record header as the host presents it, with the status init must return for it.
struct AbiCase {
  std::uint32_t size;
  std::uint16_t abi_major;
  HostStatus expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing case;
// without it the parameter would be shown as raw bytes.
void PrintTo(const AbiCase& c, std::ostream* out) {
  *out << "size " << c.size << " abi_major " << c.abi_major;
}

class LifecycleAbi : public ::testing::TestWithParam<AbiCase> {};

TEST_P(LifecycleAbi, ChecksRecordSizeAndMajorVersion) {
  standin::StandInHost host;
  host.options.size = GetParam().size;
  host.options.abi_major = GetParam().abi_major;
  EXPECT_EQ(host.init(), GetParam().expected);
  if (GetParam().expected == 2) {
    // Rejected before anything was remembered: no line, PluginInfo untouched.
    EXPECT_TRUE(host.lines().empty());
    EXPECT_EQ(host.plugin_info().size, 0u);
    EXPECT_EQ(host.register_calls(), 0);
  }
}

// The size limit is tested from both sides: 31 bytes with major 1 gives 2, while 32 bytes gives 0.
// A record larger than 104 bytes, here 4096, is accepted too. The major version must be exactly 1,
// so 0 and 2 are refused even at the full size.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleAbi,
                         ::testing::Values(AbiCase{31, 1, 2}, AbiCase{0, 1, 2}, AbiCase{104, 2, 2},
                                           AbiCase{104, 0, 2}, AbiCase{32, 1, 0},
                                           AbiCase{104, 1, 0}, AbiCase{4096, 1, 0}));

// The first number is the minor version the host offers, the second the one PluginInfo must
// report.
class LifecyclePluginInfo
    : public ::testing::TestWithParam<std::pair<std::uint16_t, std::uint16_t>> {};

TEST_P(LifecyclePluginInfo, ReportsTheSmallerMinorAndTheLibraryTexts) {
  standin::StandInHost host;
  host.options.abi_minor = GetParam().first;
  ASSERT_EQ(host.init(), 0);
  const host::PluginInfo& info = host.plugin_info();
  EXPECT_EQ(info.size, 56u);
  EXPECT_EQ(info.abi_major, 1u);
  EXPECT_EQ(info.abi_minor, GetParam().second);
  EXPECT_EQ(text_of(info.name), "ravelhatch");
  EXPECT_EQ(text_of(info.version), host::plugin_version);
  EXPECT_EQ(text_of(info.tag), "local");
  // The loading line carries the host's own minor, not the smaller one: for the pair 7 and 2,
  // PluginInfo reports 2 while the line is built with 7.
  EXPECT_EQ(host.lines().front(), logged(loading_line(GetParam().first)));
}

// The reported minor stops at 2: a host offering 1 gets 1 back, and a host offering 7 gets 2.
INSTANTIATE_TEST_SUITE_P(Minors, LifecyclePluginInfo,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2},
                                           std::pair{7, 2}));

TEST(Lifecycle, AMissingRegisterTickServiceReturnsThreeWithoutALineOfItsOwn) {
  standin::StandInHost host;
  host.options.offer_register_tick = false;
  EXPECT_EQ(host.init(), 3);
  // The summary is still expected, because the settings are read and logged before registration is
  // attempted.
  EXPECT_EQ(host.lines(), (std::vector<standin::LoggedLine>{loading, not_found, summary}));
}

TEST(Lifecycle, ARegisterTickFailureIsLoggedAndPassedThrough) {
  standin::StandInHost host;
  // The host's own status has to come back unchanged as init's result and also appear as text in
  // the last line.
  host.options.register_status = -5;
  EXPECT_EQ(host.init(), -5);
  EXPECT_EQ(host.lines(), (std::vector<standin::LoggedLine>{
                              loading, not_found, summary,
                              logged(host::line<MessageId::register_tick_failed>("-5"))}));
  // Nothing was stored, so shutdown has no handle to hand back.
  host.shutdown();
  EXPECT_TRUE(host.unregistered_handles().empty());
}

// A host whose log service throws while init says the tick is registered: init returns 8 and
// hands the registration back first, so nothing of the failed init goes on running.
TEST(Lifecycle, AFaultAfterTheRegistrationUnregistersTheTickBeforeInitReturnsEight) {
  standin::StandInHost host;
  host.options.handle_to_write = {{0xabcdef01u, 0x23456789u}};
  // The throw is tied to the registered line, which is logged only once the host has accepted the
  // tick. The failure therefore falls where there is already a registration to undo: one register
  // call, yet none live afterwards.
  host.on_line([](const standin::LoggedLine& line) {
    if (line == registered) throw std::runtime_error("the host's log fails");
  });
  EXPECT_EQ(host.init(), 8);
  EXPECT_EQ(host.register_calls(), 1);
  EXPECT_EQ(host.live_registrations(), 0u);
  ASSERT_EQ(host.unregistered_handles().size(), 1u);
  EXPECT_EQ(host.unregistered_handles()[0].words[0], 0xabcdef01u);
  // The throwing callback is removed first, or the init at the end of this test would fail at the
  // same line again.
  host.on_line({});
  host.clear_lines();
  // A tick after the failed init must log nothing, which the single shutdown line below confirms.
  host.tick(2.0);
  host.shutdown();
  // Shutdown has nothing left to hand back.
  EXPECT_EQ(host.unregistered_handles().size(), 1u);
  EXPECT_EQ(host.texts(), std::vector<std::string>{shutdown_line});

  // The next init starts afresh.
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(host.live_registrations(), 1u);
}

TEST(Lifecycle, ShutdownUnregistersTheSameHandleThenLogsThenFallsSilent) {
  standin::StandInHost host;
  host.options.handle_to_write = {{0xdeadbeefu, 0x01234567u}};
  ASSERT_EQ(host.init(), 0);
  host.clear_lines();
  host.shutdown();
  ASSERT_EQ(host.unregistered_handles().size(), 1u);
  EXPECT_EQ(host.unregistered_handles()[0].words[0], 0xdeadbeefu);
  // Both words of the handle are compared, so a handle cut to its first half would be noticed.
  EXPECT_EQ(host.unregistered_handles()[0].words[1], 0x01234567u);
  EXPECT_EQ(host.texts(), std::vector<std::string>{shutdown_line});
  EXPECT_EQ(host.live_registrations(), 0u);

  host.shutdown();
  EXPECT_EQ(host.texts().size(), 1u) << "a second shutdown logs nothing";
  EXPECT_EQ(host.unregistered_handles().size(), 1u);
}

TEST(Lifecycle, ARecordOfThirtyTwoBytesIsNeverAskedToUnregister) {
  standin::StandInHost host;
  // The size alone makes the difference here: the host's other options keep their defaults, under
  // which a full record does get its handle back at shutdown.
  host.options.size = 32;
  ASSERT_EQ(host.init(), 0);
  host.shutdown();
  EXPECT_TRUE(host.unregistered_handles().empty());
  EXPECT_EQ(host.texts().back(), shutdown_line);
  EXPECT_EQ(host.target_image_calls(), 0);
}

TEST(Lifecycle, AHostWithoutALogServiceWorksTheSameInSilence) {
  standin::StandInHost host;
  host.options.offer_log = false;
  ASSERT_EQ(host.init(), 0);
  host.tick_steps({0.1, 0.5, 1.0});
  host.shutdown();
  EXPECT_TRUE(host.lines().empty());
  // With no lines to look at, the host's own bookkeeping shows that the tick was registered and
  // handed back once.
  EXPECT_EQ(host.live_registrations(), 0u);
  EXPECT_EQ(host.unregistered_handles().size(), 1u);
}

TEST(Lifecycle, ARecordFullOfNullSlotsNeverCrashes) {
  standin::StandInHost host;
  host.options.offer_log = false;
  host.options.offer_register_tick = false;
  host.options.offer_unregister_tick = false;
  host.options.offer_target_image = false;
  EXPECT_EQ(host.init(), 3);
  host.shutdown();
  // Shutdown must also bear a null record, here after an init that failed and a shutdown that has
  // already run.
  host.shutdown_raw(nullptr);
  EXPECT_TRUE(host.lines().empty());
}

TEST(Lifecycle, InitAfterShutdownStartsAgain) {
  standin::StandInHost host;
  ASSERT_EQ(host.init(), 0);
  host.shutdown();
  host.clear_lines();
  // Changing the minor between the two lives shows that the second init reads the record again:
  // its loading line must carry 1, not a value kept from the first.
  host.options.abi_minor = 1;
  ASSERT_EQ(host.init(), 0);
  EXPECT_EQ(host.lines(), (std::vector<standin::LoggedLine>{logged(loading_line(1)), not_found,
                                                            summary, registered}));
  EXPECT_EQ(host.live_registrations(), 1u);
  host.shutdown();
  EXPECT_EQ(host.texts().back(), shutdown_line);
}

}  // namespace
}  // namespace ravelhatch::testing
