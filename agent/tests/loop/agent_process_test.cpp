#include "agent_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace ombrix::testing {
namespace {

using std::chrono::seconds;

// Responses that the loop decides by itself, so they do not depend on any handler.
std::string unknown(std::string_view name, std::string_view id) {
  return R"({"error":{"code":"bad_request","message":"Unknown command )" + std::string(name) +
         R"("},"id":)" + std::string(id) + R"(,"ok":false})" + "\n";
}

std::string request(std::string_view name, std::string_view id) {
  return R"({"cmd":")" + std::string(name) + R"(","id":)" + std::string(id) + "}";
}

const std::string kNotAnObject =
    R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})"
    "\n";

struct SessionCase {
  std::string name;
  std::string input;
  std::string output;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

class Session : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Session, AnswersLineByLineAndExitsCleanly) {
  const AgentRun run = run_agent(GetParam().input);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output, GetParam().output);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Framing, Session,
    ::testing::Values(
        SessionCase{"ThreeRequestsAtOnceInOrder",
                    request("a", "1") + "\n" + request("b", "2") + "\n" + request("c", "3") + "\n",
                    unknown("a", "1") + unknown("b", "2") + unknown("c", "3")},
        SessionCase{"LastRequestWithoutLineFeed", request("a", "1") + "\n" + request("b", "2"),
                    unknown("a", "1") + unknown("b", "2")},
        SessionCase{"BlankLinesGetNoResponse",
                    "\n   \n\u00A0\n\t\v\f\r\n\u3000\u2028\u0085\n" + request("a", "1") + "\n\n",
                    unknown("a", "1")},
        SessionCase{"SpacesAroundTheObject", "  \t" + request("a", "1") + " \n", unknown("a", "1")},
        // Unicode white space is not JSON white space.
        SessionCase{"NoBreakSpaceBeforeTheObject", "\u00A0" + request("a", "1") + "\n",
                    kNotAnObject},
        SessionCase{"CarriageReturnLineFeed",
                    request("a", "1") + "\r\n" + request("b", "2") + "\r\r\n",
                    unknown("a", "1") + unknown("b", "2")},
        SessionCase{"NotObjects", "[1,2]\n5\nnull\n" + request("a", "1") + "x\n{\n",
                    kNotAnObject + kNotAnObject + kNotAnObject + kNotAnObject + kNotAnObject},
        SessionCase{"LinesLongerThanTheReadBuffer",
                    request(std::string(100'000, 'x'), "1") + "\n" + request("b", "2") + "\n",
                    unknown(std::string(100'000, 'x'), "1") + unknown("b", "2")},
        SessionCase{"RequestsOfAnyKind",
                    R"({"id":"a","cmd":"Apps"})"
                    "\n"
                    R"({"id":3})"
                    "\n"
                    R"({"cmd":"press","id":1})"
                    "\n"
                    R"({"cmd":"type","text":"","id":{"b":1,"a":2}})"
                    "\n",
                    unknown("Apps", R"("a")") + unknown("", "3") +
                        R"({"error":{"code":"bad_request","message":"Bad press request: )"
                        R"(missing field `element`"},"id":1,"ok":false})"
                        "\n"
                        R"({"error":{"code":"bad_request","message":"text is required"},)"
                        R"("id":{"a":2,"b":1},"ok":false})"
                        "\n"},
        SessionCase{"LineOverTheLimitAnsweredAndTheLoopGoesOn",
                    request(std::string(16 << 20, 'x'), "1") + "\n" + request("b", "2") + "\n",
                    R"({"error":{"code":"bad_request","message":"Request line longer than )"
                    R"(16777216 bytes"},"id":null,"ok":false})"
                    "\n" +
                        unknown("b", "2")},
        SessionCase{"NoInputAtAll", "", ""}));

// A line that is not UTF-8 ends the agent without a response, whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, Session,
    ::testing::Values(
        SessionCase{"StrayContinuationByte", request("a", "1") + "\n\x80\n" + request("b", "2"),
                    unknown("a", "1")},
        SessionCase{"InsideAString", request("a\xff", "1") + "\n" + request("b", "2") + "\n", ""},
        SessionCase{"OverlongSolidus", request("\xC0\xAF", "1") + "\n" + request("b", "2"), ""},
        SessionCase{"EncodedSurrogate", request("\xED\xA0\x80", "1") + "\n" + request("b", "2"),
                    ""},
        SessionCase{"BeyondU10FFFF", request("\xF4\x90\x80\x80", "1") + "\n" + request("b", "2"),
                    ""},
        SessionCase{"TruncatedAtLineEnd", "  \xE2\x82\n" + request("b", "2"), ""},
        SessionCase{"TruncatedAtEndOfInput", request("a", "1") + "\n\xE2\x82", unknown("a", "1")}));

TEST(Agent, AnswersEachRequestBeforeTheNextArrives) {
  AgentProcess agent;
  for (const char* id : {"1", "2", "3"}) {
    agent.write(request("a", id) + "\n");
    EXPECT_EQ(agent.read_line(seconds(20)).value_or("<none>") + "\n", unknown("a", id));
  }
  const AgentRun run = agent.finish();
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Agent, HostAppGoneEndsTheAgentQuietly) {
  AgentProcess agent;
  agent.close_output();
  agent.write(request("a", "1") + "\n");
  // The input stays open: only the failed write can end the agent.
  EXPECT_EQ(agent.exit_status_within(seconds(20)), 0);
}

// Twenty answers of 200 kB, far more than a pipe or socket holds, to a host that reads nothing
// for a second: a full non-blocking output is waited on, and every answer arrives whole.
TEST(Agent, NonBlockingOutputWaitsForAHostThatPauses) {
  const std::string name(200'000, 'x');
  const auto mcp_message = [&name](int n) {
    return R"({"jsonrpc":"2.0","id":")" + name + std::to_string(n) + R"(","method":"ping"})";
  };
  const auto mcp_answer = [&name](int n) {
    return R"({"id":")" + name + std::to_string(n) + R"(","jsonrpc":"2.0","result":{}})" + "\n";
  };
  const auto agent_request = [&name](int n) { return request(name, std::to_string(n)); };
  const auto agent_answer = [&name](int n) { return unknown(name, std::to_string(n)); };
  const struct {
    const char* name;
    std::string program;
    std::function<std::string(int)> request;
    std::function<std::string(int)> answer;
  } programs[] = {{"ombrix-computer", "", agent_request, agent_answer},
                  {"ombrix-mcp", OMBRIX_MCP_PATH, mcp_message, mcp_answer}};
  for (const auto& program : programs) {
    for (const OutputStream output :
         {OutputStream::kNonBlockingPipe, OutputStream::kNonBlockingSocket}) {
      SCOPED_TRACE(std::string(program.name) +
                   (output == OutputStream::kNonBlockingPipe ? " on a pipe" : " on a socket"));
      std::string input;
      std::string expected;
      for (int n = 1; n <= 20; ++n) {
        input += program.request(n) + "\n";
        expected += program.answer(n);
      }
      AgentProcess agent(AgentOptions{.output = output, .program = program.program});
      // Written from a thread, since the agent stops reading while it waits to write.
      std::thread host([&agent, &input] {
        try {
          agent.write(input);
        } catch (const std::runtime_error&) {
          // The agent ended early; the output below shows what was lost.
        }
      });
      std::this_thread::sleep_for(seconds(1));
      std::string received;
      for (int n = 1; n <= 20; ++n) {
        const std::optional<std::string> line = agent.read_line(seconds(20));
        if (!line) break;
        received += *line + "\n";
      }
      host.join();
      const AgentRun run = agent.finish();
      EXPECT_TRUE(received == expected)
          << received.size() << " of " << expected.size() << " bytes as expected";
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.exit_status, 0);
    }
  }
}

TEST(Agent, EventLogThatCannotBeWrittenFailsTheRun) {
  ::setenv("OMBRIX_SIM_EVENTS", "/dev/full", 1);
  const AgentRun run = run_agent(R"({"cmd":"click","x":100,"y":100,"id":1})"
                                 "\n"
                                 R"({"cmd":"click","x":200,"y":100,"id":2})"
                                 "\n");
  ::unsetenv("OMBRIX_SIM_EVENTS");
  // The clicks themselves happened; the record of them is what was lost.
  EXPECT_EQ(run.output, R"({"id":1,"ok":true,"result":{"at":{"x":100,"y":100}}})"
                        "\n"
                        R"({"id":2,"ok":true,"result":{"at":{"x":200,"y":100}}})"
                        "\n");
  EXPECT_EQ(run.errors,
            "simulated Mac: cannot write the event log /dev/full (No space left on device); "
            "records are lost\n");
  EXPECT_EQ(run.exit_status, 1);
}

// Both programs share one start-up: a backend that cannot be served stops either of them at
// once, with the same message after the program's name and the same status.
TEST(Agent, BackendThatCannotBeServedStopsBothProgramsAlike) {
  // It names both programs itself: the run against ombrix-computer-native would repeat it.
  if (const char* agent = std::getenv("OMBRIX_AGENT"); agent != nullptr && *agent != '\0') {
    GTEST_SKIP() << "the same programs as without OMBRIX_AGENT";
  }
#ifdef OMBRIX_LINUX_DESKTOP
  const std::string no_display = "Linux desktop: cannot open the X display named by DISPLAY\n";
#else
  const std::string no_display =
      "this build has no Linux desktop backend (its X11 and AT-SPI development files were "
      "missing)\n";
#endif
  const struct {
    const char* backend;
    std::string message;
  } cases[] = {
      {"bogus", "unknown OMBRIX_BACKEND bogus (simulated-mac or linux-desktop)\n"},
      {"Simulated-Mac", "unknown OMBRIX_BACKEND Simulated-Mac (simulated-mac or linux-desktop)\n"},
      {"linux-desktop", no_display},
  };
  const char* display = std::getenv("DISPLAY");
  const std::optional<std::string> kept_display =
      display ? std::optional<std::string>(display) : std::nullopt;
  // No X server answers there.
  ::setenv("DISPLAY", ":65531", 1);
  for (const auto& c : cases) {
    ::setenv("OMBRIX_BACKEND", c.backend, 1);
    for (const auto& [name, path] :
         {std::pair<std::string, std::string>{"ombrix-computer", OMBRIX_AGENT_PATH},
          {"ombrix-mcp", OMBRIX_MCP_PATH}}) {
      SCOPED_TRACE(name + " on " + c.backend);
      const AgentRun run = run_agent(request("a", "1") + "\n", AgentOptions{.program = path});
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors, name + ": " + c.message);
      EXPECT_EQ(run.exit_status, 1);
    }
  }
  ::unsetenv("OMBRIX_BACKEND");
  if (kept_display) {
    ::setenv("DISPLAY", kept_display->c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

TEST(Agent, ClosedStandardStreamsAreReplacedByTheNullDevice) {
  AgentRun run = run_agent(request("a", "1") + "\n", AgentOptions{.stdout_closed = true});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 0);

  run = run_agent("", AgentOptions{.stdin_closed = true});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
}

}  // namespace
}  // namespace ombrix::testing
