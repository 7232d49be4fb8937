#pragma once
// The one shape of a result that can fail: the value, or why there is none. A dropped Result is
// a compile error where warnings are errors (the class is [[nodiscard]]).

#include <optional>
#include <string>
#include <utility>

namespace kinfolio {

// Why a step failed: a line for the user ("it holds 2 cards") and, where callers choose between
// failures, a kind of the caller's own (an enum; `int` by default).
template <typename Kind = int>
struct Failure {
  std::string Why;
  Kind What{};
};

template <typename T, typename Kind = int>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Failure<Kind> failure)                  // NOLINT(google-explicit-constructor)
      : failure_(std::move(failure)) {}

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Only for a result that is not Ok.
  const std::string& Why() const { return failure_.Why; }
  Kind What() const { return failure_.What; }

 private:
  std::optional<T> value_;
  Failure<Kind> failure_;
};

// A result without a value: done, or why not.
template <typename Kind>
class [[nodiscard]] Result<void, Kind> {
 public:
  Result() = default;
  Result(Failure<Kind> failure)  // NOLINT(google-explicit-constructor)
      : ok_(false), failure_(std::move(failure)) {}

  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& Why() const { return failure_.Why; }
  Kind What() const { return failure_.What; }

 private:
  bool ok_ = true;
  Failure<Kind> failure_;
};

using Done = Result<void>;

}  // namespace kinfolio
