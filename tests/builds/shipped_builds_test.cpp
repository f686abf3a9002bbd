// The builds the plug-in ships: each but the supported one, which every other test plays, has a
// test of its own, tests/builds/build_<stamp>_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "game/builds/known_builds.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::testing {
namespace {

TEST(ShippedBuilds, EachButTheSupportedOneHasATestOfItsOwn) {
  // The test files of this folder that name a build, as "build_6c41d2e8_test.cpp,...".
  const std::string tests = RAVELHATCH_SHIPPED_BUILD_TESTS;
  for (const game::GameBuild* build : game::known_builds) {
    if (build == &game::supported_build) continue;
    const std::string test =
        "build_" + host::hex(build->identity.time_date_stamp).substr(2) + "_test.cpp";
    EXPECT_NE(("," + tests + ",").find("," + test + ","), std::string::npos)
        << "the known build " << host::hex(build->identity.time_date_stamp)
        << " has no test: tests/builds/" << test << " (docs/porting.md)";
  }
}

}  // namespace
}  // namespace ravelhatch::testing
