// A local page with a paragraph, a field and a link in Safari, and in Chrome where the
// Mac has it: state lists them once the engine has built its tree, the link is clicked
// (the page server sees the request) and a value set on the field reaches the page
// (its script puts it in the window title System Events reads).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "mac_system.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kPort = "8739";

struct Browser {
  const char* bundle_id;
  const char* process;
  const char* path;
};

class BrowserTest : public ::testing::TestWithParam<Browser> {};

std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_P(BrowserTest, ThePageIsListedItsLinkClickedAndItsFieldSet) {
  const Browser browser = GetParam();
  if (!std::filesystem::exists(browser.path)) GTEST_SKIP() << browser.path << " is not installed";
  const std::filesystem::path site =
      std::filesystem::temp_directory_path() / ("ombrix-site-" + std::string(browser.process));
  std::filesystem::create_directories(site);
  std::filesystem::copy_file(OMBRIX_BROWSER_PAGE, site / "index.html",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(site / "next.html") << "<!doctype html><title>Next</title><p>Arrived.</p>";
  const std::filesystem::path log = site / "requests.log";
  LaunchedApp server({"sh", "-c",
                      "exec python3 -u -m http.server --bind 127.0.0.1 --directory '" +
                          site.string() + "' " + kPort + " 2>'" + log.string() + "'"});
  std::this_thread::sleep_for(1s);

  DesktopAgent agent;
  const std::string url = std::string("http://127.0.0.1:") + kPort + "/index.html";
  // Safari is the default browser of a fresh Mac: the agent's own open by link reaches it.
  if (std::string(browser.process) == "Safari") {
    EXPECT_EQ(text(agent.result(R"({"cmd":"open","url":")" + url + "\"}"), "opened"), url);
  } else {
    // A profile of its own: no first-run dialog or default-browser question in front.
    system_output(
        {"open", "-n", "-b", browser.bundle_id, "--args", "--no-first-run",
         "--no-default-browser-check", "--user-data-dir=" + (site / "profile").string(), url},
        20s);
  }
  const std::optional<json::Value> state = agent.state_when(
      [&](const json::Value& now) {
        return find_element(now, "Link", "Next page") && find_element(now, "TextField", "") &&
               find_element(now, "StaticText", "A paragraph the agent reads.");
      },
      30s);
  ASSERT_TRUE(state) << "the page's link, field and paragraph were never all listed";

  agent.result(element_request("setValue", *find_element(*state, "TextField", ""), *state,
                               R"(,"value":"Ada")"));
  const auto deadline = Clock::now() + 10s;
  std::optional<std::string> title;
  while (Clock::now() < deadline) {
    title = osascript("tell application \"System Events\" to tell application process \"" +
                      std::string(browser.process) + "\" to get name of window 1");
    if (title && title->find("Value: Ada") != std::string::npos) break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_NE(title.value_or("").find("Value: Ada"), std::string::npos)
      << "the page never saw the value; the window is titled " << title.value_or("(nothing)");

  agent.result(element_request("click", *find_element(*state, "Link", "Next page"), *state));
  const auto clicked = Clock::now() + 10s;
  while (file_text(log).find("GET /next.html") == std::string::npos && Clock::now() < clicked) {
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_NE(file_text(log).find("GET /next.html"), std::string::npos)
      << "the link was not followed";

  system_output({"pkill", "-x", browser.process});
  std::filesystem::remove_all(site);
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserTest,
                         ::testing::Values(Browser{"com.apple.Safari", "Safari",
                                                   "/Applications/Safari.app"},
                                           Browser{"com.google.Chrome", "Google Chrome",
                                                   "/Applications/Google Chrome.app"}),
                         [](const auto& browser) {
                           return std::string(browser.param.bundle_id[4] == 'a' ? "Safari"
                                                                                : "Chrome");
                         });

}  // namespace
}  // namespace ombrix::test
