#pragma once

// A value, or the error that stands in its place (in words unless a step names its errors by
// type): how a step that can fail for a reason worth telling hands back its outcome. Shaped as
// C++23's std::expected is, so that it can take this one's place: a Result is made from a value,
// or from an Unexpected that wraps the error, and holds exactly one of the two.
//
// Access is checked. Asking a Result for what it does not hold is a fault of the caller; as
// std::expected does, it throws (BadResultAccess), here for value(), error(), * and -> alike. In
// the plug-in the throw ends at the catch-all of the entry point it runs in, which turns it into
// the host's internal fault and the plug-in's off switch: no exception crosses the DLL's boundary,
// the game runs on, and nothing reads memory that holds no value.

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace ravelhatch::vocab {

// Thrown by a Result asked for the one of its two that it does not hold.
class BadResultAccess final : public std::exception {
 public:
  explicit BadResultAccess(bool holds_value) : holds_value_(holds_value) {}
  [[nodiscard]] const char* what() const noexcept override;

 private:
  bool holds_value_;
};

// The error of a Result that holds no value, as std::unexpected: `return Unexpected(reason);`.
template <typename E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}

  [[nodiscard]] const E& error() const& { return error_; }
  [[nodiscard]] E& error() & { return error_; }
  [[nodiscard]] E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  // NOLINTNEXTLINE(google-explicit-constructor): a value is a Result, as in std::expected.
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  template <typename G>
  // NOLINTNEXTLINE(google-explicit-constructor): an Unexpected is a Result, as in std::expected.
  Result(Unexpected<G> error) : held_(std::in_place_index<1>, std::move(error).error()) {}

  [[nodiscard]] bool has_value() const { return held_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  [[nodiscard]] const T& value() const& { return held<0>(); }
  [[nodiscard]] T& value() & { return held<0>(); }
  [[nodiscard]] T&& value() && { return std::move(held<0>()); }
  [[nodiscard]] const E& error() const& { return held<1>(); }
  [[nodiscard]] E& error() & { return held<1>(); }
  [[nodiscard]] E&& error() && { return std::move(held<1>()); }

  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

 private:
  template <std::size_t index>
  [[nodiscard]] const auto& held() const {
    if (held_.index() != index) throw BadResultAccess(has_value());
    return *std::get_if<index>(&held_);
  }
  template <std::size_t index>
  [[nodiscard]] auto& held() {
    if (held_.index() != index) throw BadResultAccess(has_value());
    return *std::get_if<index>(&held_);
  }

  std::variant<T, E> held_;
};

}  // namespace ravelhatch::vocab
