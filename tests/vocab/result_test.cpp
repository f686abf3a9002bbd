/*
 * Checks a Result both when it holds a value and when it holds an error. `named` builds one of
 * each for the tests on reading and on misuse, and the last test builds its own from types that
 * cannot be copied. A value turns into a Result directly, while an error has to be wrapped in
 * Unexpected first.
 */
#include "vocab/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace ravelhatch::vocab {
namespace {

// A step whose value and error have the same type, as `parse` steps often do: the two must not
// be taken for each other.
Result<std::string> named(bool found) {
  if (!found) return Unexpected(std::string("not found"));
  return std::string("door");
}

TEST(Result, HoldsTheValueItWasMadeFrom) {
  const Result<std::string> found = named(true);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(static_cast<bool>(found));
  EXPECT_EQ(found.value(), "door");
  EXPECT_EQ(*found, "door");
  EXPECT_EQ(found->size(), 4u);
}

TEST(Result, HoldsTheErrorItWasMadeFrom) {
  const Result<std::string> missing = named(false);
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(static_cast<bool>(missing));
  EXPECT_EQ(missing.error(), "not found");
}

TEST(Result, AskedForWhatItDoesNotHoldItThrowsAndSaysWhich) {
  const Result<std::string> found = named(true);
  const Result<std::string> missing = named(false);
  try {
    (void)found.error();
    // Reached only when the call above returns normally; without it a missing throw would pass
    // unnoticed, since the message is compared only inside the catch.
    ADD_FAILURE() << "error() of a value did not throw";
  } catch (const BadResultAccess& fault) {
    EXPECT_STREQ(fault.what(), "a result that holds a value was asked for its error");
  }
  try {
    (void)missing.value();
    ADD_FAILURE() << "value() of an error did not throw";
  } catch (const BadResultAccess& fault) {
    EXPECT_STREQ(fault.what(), "a result that holds an error was asked for its value");
  }
  // The short forms are checked as value() is: reading through them while an error is held throws.
  EXPECT_THROW((void)*missing, BadResultAccess);
  EXPECT_THROW((void)missing->size(), BadResultAccess);
}

TEST(Result, HandsOverAValueOrAnErrorThatCanOnlyBeMoved) {
  Result<std::unique_ptr<int>, std::unique_ptr<std::string>> made(std::make_unique<int>(7));
  // Moving `made` lets value() give up its pointer; a unique_ptr could not be copied out.
  const std::unique_ptr<int> value = std::move(made).value();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 7);

  Result<std::unique_ptr<int>, std::unique_ptr<std::string>> failed =
      Unexpected(std::make_unique<std::string>("gone"));
  const std::unique_ptr<std::string> error = std::move(failed).error();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, "gone");
}

}  // namespace
}  // namespace ravelhatch::vocab
