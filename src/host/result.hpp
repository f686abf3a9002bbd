#pragma once

// A value, or the reason in words why there is none: how a step that can fail for a reason
// worth logging hands back its outcome.

#include <optional>
#include <string>
#include <utility>

namespace ravelhatch::host {

template <typename T>
class [[nodiscard]] Result {
 public:
  [[nodiscard]] static Result success(T value) { return Result(std::move(value), {}); }
  [[nodiscard]] static Result failure(std::string reason) {
    return Result(std::nullopt, std::move(reason));
  }

  [[nodiscard]] bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // Only when has_value().
  [[nodiscard]] const T& value() const { return *value_; }
  [[nodiscard]] T& value() { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // Empty when has_value().
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  Result(std::optional<T> value, std::string reason)
      : value_(std::move(value)), reason_(std::move(reason)) {}

  std::optional<T> value_;
  std::string reason_;
};

}  // namespace ravelhatch::host
