#include "programs/start/standin_start.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "adapters/native_mac/standin/native_over_standin.h"
#include "dispatch.h"
#include "ports/window_server.h"

namespace ombrix::standin {
namespace {

constexpr int kExitUnreleased = 70;

class NativeAgentOverStandin final : public StartedAgent {
 public:
  NativeAgentOverStandin(std::string program, std::unique_ptr<NativeOverStandin> native,
                         AgentContext context)
      : program_(std::move(program)), native_(std::move(native)), context_(std::move(context)) {}

  AgentContext& context() override { return *context_; }
  Outcome serve(Command command) override {
    native_->simulated().mac().begin_request();
    return dispatch(*context_, std::move(command));
  }
  int finish() override {
    context_.reset();  // releases what the context holds (the event source, the snapshot)
    if (native_->simulated().mac().log().failed()) return 1;
    if (const std::string unreleased = native_->unreleased(); !unreleased.empty()) {
      std::fprintf(stderr, "%s: still referenced at the end: %s\n", program_.c_str(),
                   unreleased.c_str());
      return kExitUnreleased;
    }
    return 0;
  }

 private:
  std::string program_;
  std::unique_ptr<NativeOverStandin> native_;
  std::optional<AgentContext> context_;
};

}  // namespace

std::unique_ptr<StartedAgent> start_native_over_standin(std::string_view program) {
  const std::string name(program);
  std::string error;
  std::unique_ptr<NativeOverStandin> native = NativeOverStandin::from_environment(&error);
  if (!native) {
    std::fprintf(stderr, "%s: simulated Mac: %s\n", name.c_str(), error.c_str());
    return nullptr;
  }
  const desktop::Platform platform = native->platform();
  desktop::EventSourceHandle event_source =
      platform.window_server.create_event_source(desktop::kEventSourceStateHidSystem);
  if (!event_source) {
    std::fprintf(stderr, "%s: CGEventSourceCreate gave no event source\n", name.c_str());
    return nullptr;
  }
  return std::make_unique<NativeAgentOverStandin>(
      name, std::move(native), AgentContext{platform, std::move(event_source), {}, {}});
}

}  // namespace ombrix::standin
