// The clipboard command on the simulated Mac: reading and writing text, and every refusal of a
// read (a marked item, a password manager in front, the lock), request by request.

#include "desktop/clipboard/clipboard_command.h"

#include <gtest/gtest.h>

#include <string>

#include "request_exchange.h"
#include "simulated_agent.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost; Vault (pid 20) is configured as a password manager by the
// first request. The clipboard changes as another application would change it.
constexpr std::string_view kScene = R"json({
  "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor"},
           {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"}],
  "frontmost": 10,
  "clipboard": {"text": "hello"},
  "changes": [
    {"before": 5, "clipboard": {"text": "s3cret", "types": ["org.nspasteboard.ConcealedType"]}},
    {"before": 6, "clipboard": {"text": "one-time", "types": ["org.nspasteboard.TransientType"]}},
    {"before": 7, "clipboard": {"text": "s3cret", "types": ["com.agilebits.onepassword"]}},
    {"before": 8, "clipboard": {"text": "plain"}},
    {"before": 8, "front": 20},
    {"before": 10, "front": 10},
    {"before": 10, "clipboard": {"types": ["public.png"]}},
    {"before": 11, "locked": true}
  ]
})json";

constexpr std::string_view kConcealed =
    R"({"error":{"code":"password_manager","message":"The clipboard holds an item a password manager marked as concealed"},"id":null,"ok":false})";

TEST(ClipboardCommand, ReadsAndWritesTextAndRefusesWhatPasswordManagersHold) {
  const test::AgentRun run = expect_exchanges(
      kScene,
      {
          {R"({"cmd":"configure","passwordManagers":["com.example.vault"]})", ""},
          {R"({"cmd":"clipboard"})", R"({"id":null,"ok":true,"result":{"text":"hello"}})"},
          {R"({"cmd":"clipboard","text":"Grüße"})",
           R"({"id":null,"ok":true,"result":{"written":7}})"},
          {R"({"cmd":"clipboard","text":null})",
           R"({"id":null,"ok":true,"result":{"text":"Grüße"}})"},
          {R"({"cmd":"clipboard"})", std::string(kConcealed)},
          {R"({"cmd":"clipboard"})", std::string(kConcealed)},
          {R"({"cmd":"clipboard"})", std::string(kConcealed)},
          // A password manager in front: nothing is read, whatever the item.
          {R"({"cmd":"clipboard"})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
          // Writing needs no such guard.
          {R"({"cmd":"clipboard","text":"x"})", R"({"id":null,"ok":true,"result":{"written":1}})"},
          {R"({"cmd":"clipboard"})",
           R"({"error":{"code":"not_found","message":"The clipboard holds no text"},"id":null,"ok":false})"},
          {R"({"cmd":"clipboard"})",
           R"({"error":{"code":"locked","message":"This Mac is locked"},"id":null,"ok":false})"},
          {R"({"cmd":"clipboard","text":"x"})",
           R"({"error":{"code":"locked","message":"This Mac is locked"},"id":null,"ok":false})"},
          {R"({"cmd":"clipboard","text":5})",
           R"({"error":{"code":"bad_request","message":"Bad clipboard request: invalid type: integer `5`, expected a string"},"id":null,"ok":false})"},
      });
  // Each write replaces the whole clipboard, markers included.
  std::string written;
  for (const json::Object& record : run.records("pasteboard")) {
    const json::Value* text = record.find("text");
    written += text->is_null() ? "(cleared) " : text->as_string() + " ";
  }
  EXPECT_EQ(written, "(cleared) Grüße (cleared) x ");
}

// The platform hands over what the copying application wrote: a Tk application writes a
// character beyond U+FFFF as its two surrogates, three bytes each, and stray bytes happen. The
// answer is UTF-8 all the same, each pair joined, each ill-formed part a U+FFFD.
TEST(ClipboardCommand, ReadTextIsAlwaysUtf8) {
  struct Case {
    std::string copied;
    std::string read;
  };
  const std::string r = "\uFFFD";
  const Case cases[] = {
      {"smile \xED\xA0\xBD\xED\xB8\x80!", "smile \U0001F600!"},
      {"\xED\xAF\xBF\xED\xBF\xBF", "\U0010FFFF"},
      {"lone \xED\xA0\xBD.", "lone " + r + r + r + "."},
      {"swapped \xED\xB8\x80\xED\xA0\xBD", "swapped " + r + r + r + r + r + r},
      {"latin-1 caf\xE9", "latin-1 caf" + r},
      {"already \U0001F600", "already \U0001F600"},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(R"({"apps": [{"pid": 10, "name": "Editor"}], "frontmost": 10})");
    agent.mac().scene().pasteboard.text = c.copied;
    const Outcome outcome = desktop::clipboard(agent.context(), ClipboardCommand{});
    ASSERT_TRUE(outcome.ok()) << c.copied;
    EXPECT_EQ(outcome.value().as_object().find("text")->as_string(), c.read) << c.copied;
  }
}

}  // namespace
}  // namespace ombrix::actions_test
