#pragma once

// A value, or the reason why there is none (in words unless a step names its reasons by type):
// how a step that can fail for a reason worth logging hands back its outcome.

#include <optional>
#include <string>
#include <utility>

namespace ravelhatch::host {

template <typename T, typename Reason = std::string>
class [[nodiscard]] Result {
 public:
  [[nodiscard]] static Result success(T value) { return Result(std::move(value), {}); }
  [[nodiscard]] static Result failure(Reason reason) {
    return Result(std::nullopt, std::move(reason));
  }

  [[nodiscard]] bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // Only when has_value().
  [[nodiscard]] const T& value() const { return *value_; }
  [[nodiscard]] T& value() { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // A default Reason (empty words) when has_value().
  [[nodiscard]] const Reason& reason() const { return reason_; }

 private:
  Result(std::optional<T> value, Reason reason)
      : value_(std::move(value)), reason_(std::move(reason)) {}

  std::optional<T> value_;
  Reason reason_;
};

}  // namespace ravelhatch::host
