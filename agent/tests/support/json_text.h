#pragma once

// Test support: JSON answers read without a crash when they are not what a test expects, and
// written out for the failure message.

#include <gtest/gtest.h>

#include <string>

#include "json/value.h"
#include "json/writer.h"
#include "protocol/agent_error.h"

namespace ombrix::test {

inline std::string text(const json::Value& value) {
  return json::to_compact_string(value);
}

// "<absent>" for a member that is not there.
inline std::string text(const json::Value* value) {
  return value != nullptr ? text(*value) : "<absent>";
}

// "code: message" for an error, the compact JSON of a result.
inline std::string text(const Outcome& outcome) {
  if (!outcome.ok()) {
    return std::string(error_code_text(outcome.error().code)) + ": " + outcome.error().message;
  }
  return text(outcome.value());
}

// An empty object for a value of any other kind.
inline const json::Object& object(const json::Value& value) {
  static const json::Object kEmpty;
  return value.is_object() ? value.as_object() : kEmpty;
}

// The "result" of a successful response; an empty object, after failing the test, otherwise.
inline const json::Object& result(const json::Value& response) {
  EXPECT_EQ(text(object(response).find("ok")), "true") << text(response);
  static const json::Value kNothing;
  const json::Value* value = object(response).find("result");
  return object(value != nullptr ? *value : kNothing);
}

}  // namespace ombrix::test
