// The width the tools lay out for: a terminal's own, 80 columns for a pipe or a file, and COLUMNS
// in place of either when it holds a whole number.

#include "text/output_width.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ravelhatch::text {
namespace {

TEST(LayoutColumns, IsTheTerminalsWidthOrEightyAndColumnsWhenItIsANumber) {
  const struct {
    std::optional<std::size_t> terminal;
    const char* variable;
    std::size_t expected;
  } cases[] = {
      {std::nullopt, nullptr, 80}, {132, nullptr, 132},    {std::nullopt, "1000", 1000},
      {132, "100", 100},           {std::nullopt, "", 80}, {132, "0", 132},
      {132, "wide", 132},          {132, "100 ", 132},     {std::nullopt, "-5", 80},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout_columns(c.terminal, c.variable), c.expected)
        << "terminal " << c.terminal.value_or(0) << ", COLUMNS "
        << (c.variable ? c.variable : "unset");
  }
}

}  // namespace
}  // namespace ravelhatch::text
