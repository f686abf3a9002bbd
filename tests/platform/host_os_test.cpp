// Ctrl+C in a host program.

#include "standin/host_os.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace ravelhatch::platform {
namespace {

TEST(HostInterrupts, CtrlCSetsTheFlagInsteadOfEndingTheProgram) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows Ctrl+C reaches a console control handler, which std::raise does "
                  "not call";
#endif
  standin::catch_interrupts();
  EXPECT_FALSE(standin::interrupt_requested());
  // The handler must be installed by now, as the default action of SIGINT ends the program.
  // std::raise returns after the handler has run, so the flag can be read at once.
  std::raise(SIGINT);
  EXPECT_TRUE(standin::interrupt_requested());
}

}  // namespace
}  // namespace ravelhatch::platform
