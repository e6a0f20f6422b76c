#pragma once

// A simulated Mac built from a scene text, an agent context on it, and the
// records of what the actions made it do. Pauses are counted, not slept.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/simulated_mac/simulated_mac.h"
#include "agent_context.h"
#include "desktop/ax/element_collection.h"
#include "desktop/ax/element_references.h"
#include "desktop/input/event_pause.h"
#include "json/value.h"
#include "json/writer.h"
#include "json_text.h"
#include "protocol/agent_error.h"
#include "simulated_agent.h"

namespace ombrix::actions_test {

// A scene with two displays' worth of room, three regular applications with one
// window each, front to back: Editor (pid 10, window 100), Vault (pid 20,
// window 200, the password manager once configured), Browser (pid 30,
// window 300). Editor is frontmost.
inline constexpr std::string_view kBaseScene = R"json({
  "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
     "kCGWindowOwnerName": "Editor", "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 200,
     "kCGWindowOwnerName": "Vault", "kCGWindowBounds": {"X": 500, "Y": 0, "Width": 400, "Height": 400}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 300,
     "kCGWindowOwnerName": "Browser", "kCGWindowBounds": {"X": 1000, "Y": 0, "Width": 400, "Height": 400}}
  ],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor"},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"},
    {"pid": 30, "name": "Browser", "bundleId": "com.example.browser"}
  ],
  "frontmost": 10
})json";

inline constexpr std::string_view kVault = "com.example.vault";

class SimFixture : public ::testing::Test {
 public:
  void SetUp() override { load(kBaseScene); }

  // Replaces the simulated Mac with one serving `scene_json`.
  void load(std::string_view scene_json) {
    agent_ = std::make_unique<test::SimulatedAgent>(scene_json);
    mac_ = &agent_->mac();
    pauses_.clear();
    log_mark_ = 0;
  }

  sim::Scene& scene() { return mac_->scene(); }

  // Lists the frontmost application's elements into a new snapshot, as a
  // state command does; gives the snapshot number.
  std::int64_t take_snapshot() {
    const desktop::Pid pid = scene().frontmost.value_or(0);
    const std::uint64_t number = desktop::replace_snapshot(context(), pid);
    if (std::optional<desktop::PreparedApp> app = desktop::prepare_app_for_collection(*mac_, pid)) {
      desktop::WalkOptions options;
      options.visible = desktop::Rect{-1e6, -1e6, 2e6, 2e6};
      options.deadline = std::chrono::steady_clock::time_point::max();
      desktop::ElementCollection collection;
      desktop::collect_elements(*mac_, app->root, options, context().snapshot.elements, collection);
    }
    log_mark_ = mac_->log().records().size();
    return static_cast<std::int64_t>(number);
  }
  AgentContext& context() { return agent_->context(); }
  void configure_vault() { context().password_managers.insert(std::string(kVault)); }

  // What the simulated Mac logged since the scene was loaded or the last snapshot.
  std::vector<json::Object> records() const {
    std::vector<json::Object> all = mac_->log().records();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(log_mark_));
    return all;
  }
  // Only the posted events.
  std::vector<json::Object> events() const {
    std::vector<json::Object> out;
    for (json::Object& record : records()) {
      if (record.find("record")->as_string() == "event") out.push_back(std::move(record));
    }
    return out;
  }

  // Counts the records at each pause, so that tests see one pause after each posted event.
  const desktop::EventPause& counting_pause() { return counting_pause_; }
  const std::vector<std::size_t>& pauses() const { return pauses_; }

  std::unique_ptr<test::SimulatedAgent> agent_;
  sim::SimulatedMac* mac_ = nullptr;
  std::vector<std::size_t> pauses_;
  std::size_t log_mark_ = 0;
  desktop::EventPause counting_pause_ = [this] { pauses_.push_back(records().size()); };
};

using test::text;

}  // namespace ombrix::actions_test
