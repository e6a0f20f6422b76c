// ombrix-mcp on the Mac: the same commands as tools, over MCP's stdio transport, answered
// from the real desktop: the application list against pgrep's Finder, the permissions the
// preflight saw granted, and a state whose screenshot comes as a JPEG image block.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "desktop_harness.h"
#include "json/reader.h"
#include "json/writer.h"
#include "mac_system.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

class McpServer {
 public:
  McpServer() : process_(testing::AgentOptions{.program = OMBRIX_MCP_PATH}) {
    call_raw(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"macos-suite","version":"1"}}})");
    process_.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                   "\n");
  }

  // The result of tools/call for `tool` with `arguments` (a JSON object's text).
  json::Value call(const std::string& tool, const std::string& arguments = "{}") {
    return call_raw(R"({"jsonrpc":"2.0","id":)" + std::to_string(++id_) +
                    R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
                    arguments + "}}");
  }

 private:
  json::Value call_raw(const std::string& line) {
    process_.write(line + "\n");
    const std::optional<std::string> answer = process_.read_line(30s);
    if (!answer) {
      ADD_FAILURE() << "ombrix-mcp did not answer " << line;
      return {};
    }
    std::optional<json::Value> parsed = json::parse(*answer);
    if (!parsed || !parsed->is_object() || !parsed->as_object().find("result")) {
      ADD_FAILURE() << "no result: " << answer->substr(0, 300);
      return {};
    }
    return member(*parsed, "result");
  }

  testing::AgentProcess process_;
  int id_ = 0;
};

TEST(McpTest, ToolsAnswerFromTheRealDesktop) {
  McpServer server;
  const json::Value apps = server.call("apps");
  const std::optional<std::string> finder = system_output({"pgrep", "-x", "Finder"});
  ASSERT_TRUE(finder);
  bool listed = false;
  for (const json::Value& app : member(member(apps, "structuredContent"), "apps").as_array()) {
    listed = listed || number(app, "pid") == std::stod(*finder);
  }
  EXPECT_TRUE(listed) << json::to_compact_string(apps).substr(0, 500);

  const json::Value permissions = member(server.call("permissions"), "structuredContent");
  EXPECT_EQ(member(permissions, "accessibility"), json::Value(true));
  EXPECT_EQ(member(permissions, "screenRecording"), json::Value(true));

  const json::Value state = server.call("state", R"({"maxEdge":800})");
  const json::Value& image = member(state, "content").as_array().at(0);
  EXPECT_EQ(text(image, "type"), "image");
  EXPECT_EQ(text(image, "mimeType"), "image/jpeg");
  const auto bytes = decode_base64(text(image, "data"));
  ASSERT_TRUE(bytes);
  const auto decoded = decode_jpeg(*bytes);
  ASSERT_TRUE(decoded) << "the image block is no JPEG";
  EXPECT_LE(std::max(decoded->width, decoded->height), 800U);
}

}  // namespace
}  // namespace ombrix::test
