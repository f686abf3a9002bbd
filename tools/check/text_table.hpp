#pragma once

// Columns of text, each as wide as its widest cell, two spaces apart; the last column unpadded.

#include <string>
#include <vector>

namespace ravelhatch::check {

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> heading);
  void add(std::vector<std::string> row);
  // The heading and the rows, each line ending with a newline.
  [[nodiscard]] std::string text() const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace ravelhatch::check
