// The desktop suites' harness, shared with the macOS suite, where it cannot be run off a
// Mac: the record of a run, the deadline on the system's own programs, and the watchdog
// that ends a stuck test with its name.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/reader.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HarnessTest, TheRecordKeepsEachExchangeWithItsTimeAndTheScreenshotAsAFile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ombrix-record-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  ::setenv("OMBRIX_SUITE_ARTIFACTS", folder.c_str(), 1);
  {
    DesktopAgent agent;
    agent.result(R"({"cmd":"state","maxEdge":640})");
    agent.request(R"({"cmd":"no-such-command"})");
  }
  ::unsetenv("OMBRIX_SUITE_ARTIFACTS");

  std::ifstream lines(folder / "exchanges.jsonl");
  std::vector<json::Value> records;
  for (std::string line; std::getline(lines, line);) {
    std::optional<json::Value> record = json::parse(line);
    ASSERT_TRUE(record && record->is_object()) << line.substr(0, 200);
    records.push_back(std::move(*record));
  }
  ASSERT_EQ(records.size(), 2U);
  for (const json::Value& record : records) {
    EXPECT_EQ(text(record, "test"),
              "HarnessTest.TheRecordKeepsEachExchangeWithItsTimeAndTheScreenshotAsAFile");
    EXPECT_GE(number(record, "ms"), 0);
    EXPECT_TRUE(member(record, "request").is_object());
  }
  EXPECT_EQ(text(member(records[0], "request"), "cmd"), "state");
  // The screenshot is named, not inlined, and the named file is the JPEG the agent sent.
  const json::Value& screenshot =
      member(member(member(records[0], "response"), "result"), "screenshot");
  const std::string name = text(screenshot, "b64");
  ASSERT_EQ(name.substr(name.size() - 4), ".jpg") << name.substr(0, 100);
  std::ifstream file(folder / name, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  const auto image = decode_jpeg(bytes);
  ASSERT_TRUE(image) << "the screenshot file does not decode";
  EXPECT_EQ(static_cast<double>(image->width), number(screenshot, "width"));
  EXPECT_EQ(text(member(member(records[1], "response"), "error"), "code"), "bad_request");
  std::filesystem::remove_all(folder);
}

TEST(HarnessTest, TheSystemsProgramsAnswerOrFailWithinTheirDeadline) {
  EXPECT_EQ(system_output({"printf", "%s", "ü 東 🎉"}), "ü 東 🎉");
  EXPECT_EQ(system_output({"false"}), std::nullopt) << "a failed program has no answer";
  EXPECT_EQ(system_output({"no-such-program-anywhere"}), std::nullopt);
  const auto start = Clock::now();
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(system_output({"sleep", "30"}, 300ms), std::nullopt),
                          "did not answer within 300 ms");
  EXPECT_LT(Clock::now() - start, 5s) << "the deadline did not end the program";
}

// Run only by the watchdog test below, in a process of its own.
TEST(HarnessTest, DISABLED_OutlivesItsLimit) {
  std::this_thread::sleep_for(30s);
}

TEST(HarnessTest, TheWatchdogEndsAStuckTestNamingIt) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  LaunchedApp stuck({"sh", "-c",
                     "OMBRIX_TEST_SECONDS=1 '" + self +
                         "' --gtest_also_run_disabled_tests "
                         "--gtest_filter=HarnessTest.DISABLED_OutlivesItsLimit 2>&1; "
                         "echo status=$?"});
  const std::optional<std::string> output = stuck.output_after_exit(10s);
  ASSERT_TRUE(output) << "the stuck test was not ended";
  EXPECT_NE(output->find("watchdog: HarnessTest.DISABLED_OutlivesItsLimit still running after 1 s"),
            std::string::npos)
      << *output;
  EXPECT_NE(output->find("status=124"), std::string::npos) << *output;
}

}  // namespace
}  // namespace ombrix::test
