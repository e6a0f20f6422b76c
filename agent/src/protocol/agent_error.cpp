#include "protocol/agent_error.h"

namespace ombrix {

std::string_view error_code_text(ErrorCode code) {
  switch (code) {
    case ErrorCode::kBadRequest:
      return "bad_request";
    case ErrorCode::kNotFound:
      return "not_found";
    case ErrorCode::kStale:
      return "stale";
    case ErrorCode::kFailed:
      return "failed";
    case ErrorCode::kLocked:
      return "locked";
    case ErrorCode::kAccessibilityOff:
      return "accessibility_off";
    case ErrorCode::kScreenRecordingOff:
      return "screen_recording_off";
    case ErrorCode::kPasswordManager:
      return "password_manager";
    case ErrorCode::kSecureInput:
      return "secure_input";
    case ErrorCode::kPersonActive:
      return "person_active";
  }
  return "failed";  // not reached: every code is handled above
}

}  // namespace ombrix
