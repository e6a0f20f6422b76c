// The built agent against a spreadsheet whose sheet says it has 2^31 cells (LibreOffice Calc):
// a state lists the cells on screen, and costs the spreadsheet no more than the read itself,
// measured in its processor time and memory before and after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

struct Usage {
  double cpu_seconds = 0;
  double resident_mb = 0;
};

// What the process has used so far: its processor time, and its resident memory now.
Usage usage_of(pid_t pid) {
  Usage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name, which may hold spaces: utime and stime are the 12th and
  // 13th of them.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12) ticks += std::stod(field);
  }
  usage.cpu_seconds = ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) usage.resident_mb = std::stod(line.substr(6)) / 1024;
  }
  return usage;
}

// The processor time `pid` uses while the test sleeps for `span`.
double cpu_while_idle(pid_t pid, std::chrono::milliseconds span) {
  const double before = usage_of(pid).cpu_seconds;
  std::this_thread::sleep_for(span);
  return usage_of(pid).cpu_seconds - before;
}

TEST(SpreadsheetApplicationsTest, AStateListsTheVisibleCellsAndCostsTheSpreadsheetNothingAfter) {
  ombrix::testing::SuiteHome home("ombrix-spreadsheet");
  DesktopAgent agent;
  LaunchedApp calc(home.command(
      {"libreoffice", "--calc", "--norestore", "-env:UserInstallation=file://{home}/office"}));
  // The spreadsheet's own process is the launcher's child; the first state that lists a cell
  // has read the sheet.
  std::optional<json::Value> shown = agent.state_when(
      [&](const json::Value& state) {
        return ombrix::testing::started_by(static_cast<pid_t>(frontmost_pid(state)), calc.pid()) &&
               find_element(state, "Cell", "A1");
      },
      60s);
  ASSERT_TRUE(shown) << "no cell of the spreadsheet was listed";
  const auto spreadsheet = static_cast<pid_t>(frontmost_pid(*shown));

  const Usage before = usage_of(spreadsheet);
  const double idle = cpu_while_idle(spreadsheet, 1500ms);
  const json::Value state = agent.result(R"({"cmd":"state","screenshot":false})");
  const double after_state = cpu_while_idle(spreadsheet, 1500ms);
  const Usage after = usage_of(spreadsheet);

  EXPECT_TRUE(find_element(state, "Cell", "A1")) << "the next state lists no cell";
  EXPECT_TRUE(find_element(state, "Cell", "B2")) << "the visible rows and columns are not listed";
  // Once the read is answered the spreadsheet is as idle as before, and has not grown.
  EXPECT_LT(after_state, idle + 0.3) << "the spreadsheet kept working after the state";
  EXPECT_LT(after.resident_mb - before.resident_mb, 40)
      << "the spreadsheet grew from " << before.resident_mb << " MB";
}

}  // namespace
}  // namespace ombrix::test
