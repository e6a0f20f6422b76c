#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "json/value.h"

namespace ombrix {

// The closed list of error codes the agent answers with.
enum class ErrorCode {
  kBadRequest,
  kNotFound,
  kStale,
  kFailed,
  kLocked,
  kAccessibilityOff,
  kScreenRecordingOff,
  kPasswordManager,
  kSecureInput,
  kPersonActive,
};

// The wire text of a code ("bad_request", "screen_recording_off", ...).
std::string_view error_code_text(ErrorCode code);

struct AgentError {
  ErrorCode code;
  std::string message;

  bool operator==(const AgentError&) const = default;
};

// A value, or the error that stands in its place. A variant underneath, so that std::visit
// and std::get still apply; the names below say which side is which.
template <typename T>
class Result : public std::variant<T, AgentError> {
 public:
  using std::variant<T, AgentError>::variant;

  bool ok() const { return this->index() == 0; }

  T& value() & { return std::get<0>(*this); }
  const T& value() const& { return std::get<0>(*this); }
  T&& value() && { return std::get<0>(std::move(*this)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  AgentError& error() & { return std::get<1>(*this); }
  const AgentError& error() const& { return std::get<1>(*this); }
  AgentError&& error() && { return std::get<1>(std::move(*this)); }
};

// What a handler gives back: its result value or its error.
using Outcome = Result<json::Value>;

}  // namespace ombrix
