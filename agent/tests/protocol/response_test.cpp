#include "protocol/response.h"

#include <gtest/gtest.h>

#include <limits>

#include "json/writer.h"

namespace ombrix {
namespace {

TEST(BuildResponse, SuccessCarriesTheResultAfterIdAndOk) {
  json::Object result;
  result.set("pid", 42);
  result.set("bundleId", "com.example.notes");
  result.set("name", "Notes");
  EXPECT_EQ(
      json::to_compact_string(build_response(7, json::Value(std::move(result)))),
      R"({"id":7,"ok":true,"result":{"bundleId":"com.example.notes","name":"Notes","pid":42}})");
}

TEST(BuildResponse, FailureCarriesCodeAndMessageBeforeId) {
  EXPECT_EQ(
      json::to_compact_string(
          build_response(nullptr, AgentError{ErrorCode::kBadRequest, "say \"hi\"\\\t\x01 é/"})),
      R"({"error":{"code":"bad_request","message":"say \"hi\"\\\t\u0001 é/"},"id":null,"ok":false})");
}

TEST(BuildResponse, EchoesAnyIdAndNullsNonFiniteResults) {
  json::Array result{std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 0.5};
  json::Object id;
  id.set("b", 1);
  id.set("a", json::Array{true, "x"});
  EXPECT_EQ(json::to_compact_string(build_response(json::Value(std::move(id)), result)),
            R"({"id":{"a":[true,"x"],"b":1},"ok":true,"result":[null,null,0.5]})");
}

TEST(ErrorCodeText, EveryCodeHasItsWireName) {
  const std::pair<ErrorCode, std::string_view> codes[] = {
      {ErrorCode::kBadRequest, "bad_request"},
      {ErrorCode::kNotFound, "not_found"},
      {ErrorCode::kStale, "stale"},
      {ErrorCode::kFailed, "failed"},
      {ErrorCode::kLocked, "locked"},
      {ErrorCode::kAccessibilityOff, "accessibility_off"},
      {ErrorCode::kScreenRecordingOff, "screen_recording_off"},
      {ErrorCode::kPasswordManager, "password_manager"},
  };
  for (const auto& [code, text] : codes) EXPECT_EQ(error_code_text(code), text);
}

}  // namespace
}  // namespace ombrix
