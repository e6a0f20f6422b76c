#pragma once

#include <map>
#include <string>
#include <vector>

namespace ombrix::audio_input::testing {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the built tool with `arguments` and only the environment given; its
// standard output goes to `stdout_path` instead of being captured when set.
ToolRun run_tool(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment,
                 const char* stdout_path = nullptr);

}  // namespace ombrix::audio_input::testing
