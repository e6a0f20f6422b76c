// ombrix-computer on a Mac: the native adapters behind the four ports, or the
// simulated Mac when OMBRIX_SIM_SCENE names a scene. The request loop runs on
// a thread of its own while the main thread turns the main run loop, because
// NSWorkspace and NSRunningApplication refresh frontmostApplication,
// runningApplications, hidden and terminated only as that loop turns. The
// process ends when the request loop does.

#include <CoreFoundation/CoreFoundation.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "agent_context.h"
#include "dispatch.h"
#include "mac/native_accessibility.h"
#include "mac/native_screen_capture.h"
#include "mac/native_window_server.h"
#include "mac/native_workspace.h"
#include "request_loop.h"
#include "simulated_start.h"

namespace {

constexpr char kProgram[] = "ombrix-computer";

// The native adapters and the context over them.
struct NativeAgent {
  ombrix::mac::NativeAccessibility accessibility;
  ombrix::mac::NativeWindowServer window_server;
  ombrix::mac::NativeWorkspace workspace;
  ombrix::mac::NativeScreenCapture screen_capture;
  std::unique_ptr<ombrix::AgentContext> context;
};

std::unique_ptr<NativeAgent> start_native() {
  auto agent = std::make_unique<NativeAgent>();
  const ombrix::macos::Platform platform{agent->accessibility, agent->window_server,
                                         agent->workspace, agent->screen_capture};
  ombrix::macos::EventSourceHandle event_source =
      platform.window_server.create_event_source(ombrix::macos::kEventSourceStateHidSystem);
  if (!event_source) {
    std::fprintf(stderr, "%s: CGEventSourceCreate gave no event source\n", kProgram);
    return nullptr;
  }
  agent->context = std::make_unique<ombrix::AgentContext>(
      ombrix::AgentContext{platform, std::move(event_source), {}, {}});
  return agent;
}

void stop_current_run_loop(void*) {
  CFRunLoopStop(CFRunLoopGetCurrent());
}

// Serves requests on a second thread and turns the main run loop until they end.
void serve_beside_main_run_loop(ombrix::AgentContext& context) {
  // The source keeps the main run loop running (it would return at once without
  // one) and, once signalled, stops it.
  CFRunLoopSourceContext source_context{};
  source_context.perform = stop_current_run_loop;
  CFRunLoopSourceRef requests_ended =
      CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &source_context);
  CFRunLoopRef main_loop = CFRunLoopGetMain();
  CFRunLoopAddSource(main_loop, requests_ended, kCFRunLoopCommonModes);

  std::thread requests([&context, requests_ended, main_loop] {
    ombrix::run_request_loop(STDIN_FILENO, stdout, [&context](ombrix::Command command) {
      return ombrix::dispatch(context, std::move(command));
    });
    CFRunLoopSourceSignal(requests_ended);
    CFRunLoopWakeUp(main_loop);
  });
  CFRunLoopRun();
  requests.join();

  CFRunLoopRemoveSource(main_loop, requests_ended, kCFRunLoopCommonModes);
  CFRelease(requests_ended);
}

bool simulated_scene_named() {
  const char* scene = std::getenv("OMBRIX_SIM_SCENE");
  return scene != nullptr && *scene != '\0';
}

}  // namespace

int main() {
  ombrix::prepare_standard_streams();
  if (simulated_scene_named()) {
    std::unique_ptr<ombrix::AgentOnSimulatedMac> simulated =
        ombrix::start_on_simulated_mac(kProgram);
    if (!simulated) return 1;
    serve_beside_main_run_loop(simulated->context);
    return 0;
  }
  std::unique_ptr<NativeAgent> native = start_native();
  if (!native) return 1;
  serve_beside_main_run_loop(*native->context);
  return 0;
}
