#include "programs/start/native_start.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "adapters/native_mac/native_accessibility.h"
#include "adapters/native_mac/native_screen_capture.h"
#include "adapters/native_mac/native_window_server.h"
#include "adapters/native_mac/native_workspace.h"
#include "dispatch.h"
#include "programs/start/simulated_start.h"

// The Objective-C runtime's pool functions, which @autoreleasepool compiles to; the SDK's
// headers do not declare them.
extern "C" {
void* objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void* context);
}

namespace ombrix::mac {
namespace {

// Objects the frameworks hand back autoreleased (NSWorkspace's lists and strings among them)
// go at the end of the request that received them: the request thread turns no run loop
// that would drain them, so without a pool of its own they would pile up for the agent's life.
class AutoreleasePool {
 public:
  AutoreleasePool() : token_(objc_autoreleasePoolPush()) {}
  ~AutoreleasePool() { objc_autoreleasePoolPop(token_); }
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

 private:
  void* token_;
};

// The native adapters and the context over them.
struct NativeAgent final : StartedAgent {
  NativeAccessibility accessibility;
  NativeWindowServer window_server;
  NativeWorkspace workspace;
  NativeScreenCapture screen_capture;
  std::unique_ptr<AgentContext> agent_context;

  AgentContext& context() override { return *agent_context; }
  Outcome serve(Command command) override {
    const AutoreleasePool pool;
    return dispatch(*agent_context, std::move(command));
  }
};

bool simulated_scene_named() {
  const char* scene = std::getenv("OMBRIX_SIM_SCENE");
  return scene != nullptr && *scene != '\0';
}

void stop_current_run_loop(void*) {
  CFRunLoopStop(CFRunLoopGetCurrent());
}

}  // namespace

std::unique_ptr<StartedAgent> start_native_mac(std::string_view program) {
  auto agent = std::make_unique<NativeAgent>();
  const desktop::Platform platform{agent->accessibility, agent->window_server, agent->workspace,
                                   agent->screen_capture};
  desktop::EventSourceHandle event_source =
      platform.window_server.create_event_source(desktop::kEventSourceStateHidSystem);
  if (!event_source) {
    std::fprintf(stderr, "%s: CGEventSourceCreate gave no event source\n",
                 std::string(program).c_str());
    return nullptr;
  }
  agent->agent_context =
      std::make_unique<AgentContext>(AgentContext{platform, std::move(event_source), {}, {}});
  return agent;
}

std::unique_ptr<StartedAgent> start_on_mac(std::string_view program) {
  return simulated_scene_named() ? start_on_simulated_mac(program) : start_native_mac(program);
}

void serve_beside_main_run_loop(const std::function<void()>& serve) {
  // The source keeps the main run loop running (it would return at once without
  // one) and, once signalled, stops it.
  CFRunLoopSourceContext source_context{};
  source_context.perform = stop_current_run_loop;
  CFRunLoopSourceRef served = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &source_context);
  CFRunLoopRef main_loop = CFRunLoopGetMain();
  CFRunLoopAddSource(main_loop, served, kCFRunLoopCommonModes);

  std::thread serving([&serve, served, main_loop] {
    serve();
    CFRunLoopSourceSignal(served);
    CFRunLoopWakeUp(main_loop);
  });
  CFRunLoopRun();
  serving.join();

  CFRunLoopRemoveSource(main_loop, served, kCFRunLoopCommonModes);
  CFRelease(served);
}

}  // namespace ombrix::mac
