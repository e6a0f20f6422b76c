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
};

// The wire text of a code ("bad_request", "screen_recording_off", ...).
std::string_view error_code_text(ErrorCode code);

struct AgentError {
  ErrorCode code;
  std::string message;

  bool operator==(const AgentError&) const = default;
};

// What a handler gives back: its result value or its error.
using Outcome = std::variant<json::Value, AgentError>;

}  // namespace ombrix
