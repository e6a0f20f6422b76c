#pragma once

// Test support: runs the built agent as the host app would, against a scene.
// Writes the scene to a file (OMBRIX_SIM_SCENE; an empty scene text means the
// default scene), feeds the request lines on standard input, and gives back
// the parsed response lines, standard error, the exit status and the
// simulated Mac's event log (OMBRIX_SIM_EVENTS).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"

namespace ombrix::test {

struct AgentRun {
  int exit_status = -1;  // the process's exit status; 128 + signal when killed
  std::vector<json::Value> responses;
  std::string standard_error;
  std::vector<json::Object> events;

  // The event-log records of one kind ("event", "action", "openURL", ...).
  std::vector<json::Object> records(std::string_view kind) const;

  // Each response's "result", or its "error", as compact JSON ("<absent>" for neither).
  std::vector<std::string> answers() const;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// `scene_json` empty: the default scene. `environment` adds or replaces
// variables of the test's own environment (HOME, for instance). Where
// ombrix-computer-native is built, the same run is made with it too, and any
// difference in responses, event log (time stamps aside) or exit status throws.
AgentRun run_agent(std::string_view scene_json, const std::vector<std::string>& requests,
                   const Environment& environment = {});

}  // namespace ombrix::test
