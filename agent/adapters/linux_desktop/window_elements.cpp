#include "adapters/linux_desktop/window_elements.h"

#include <vector>

#include "adapters/linux_desktop/application_processes.h"
#include "adapters/linux_desktop/ax_roles.h"
#include "adapters/linux_desktop/dbus_fact_reader.h"
#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/ref_box.h"
#include "adapters/linux_desktop/window_matching.h"
#include "adapters/linux_desktop/window_requests.h"
#include "adapters/linux_desktop/x_batch.h"

namespace ombrix::linux_desktop {
namespace {

struct CloseButton {
  Window client = None;
};

}  // namespace

std::optional<Window> client_of_window(XConnection& x, AtspiAccessible* window, int timeout_ms) {
  if (!window) return std::nullopt;
  constexpr Fact kWindowFacts[] = {Fact::kRole, Fact::kName, Fact::kExtents};
  ElementFacts facts;
  read_facts(window, kWindowFacts, facts, timeout_ms);
  for (Fact fact : kWindowFacts) {
    if (facts.errors[static_cast<unsigned>(fact)] != desktop::kAxSuccess) return std::nullopt;
  }
  if (!is_window_role(facts.role)) return std::nullopt;
  const ProcessAnswer owner = processes_of(std::span(&window, 1), timeout_ms).front();
  if (owner.error != desktop::kAxSuccess) return std::nullopt;
  // Every window of the process asked about at once.
  XBatch batch(x);
  std::vector<std::pair<Window, std::pair<std::size_t, std::size_t>>> asked;
  for (const ManagedWindow& managed : managed_windows(x)) {
    if (managed.pid != owner.pid) continue;
    asked.push_back(
        {managed.client,
         {batch.frame(managed.client), batch.text(managed.client, "_NET_WM_NAME", "WM_NAME")}});
  }
  std::vector<WindowCandidate> candidates;
  for (const auto& [client, reads] : asked) {
    const std::optional<desktop::Rect> frame = batch.frame_value(reads.first);
    if (!frame) continue;
    candidates.push_back({client, batch.text_value(reads.second).value_or(""), *frame});
  }
  const Extents& e = facts.extents;
  return matching_client(candidates, facts.name, desktop::Rect{e.x, e.y, e.width, e.height});
}

desktop::ElementHandle close_button_of(Window client) {
  return box_handle<desktop::ElementHandle>(CloseButton{client});
}

std::optional<Window> window_closed_by(const desktop::ElementHandle& element) {
  if (!element.counted_by(RefBox<CloseButton>::kCounting)) return std::nullopt;
  return unbox<CloseButton>(element)->client;
}

}  // namespace ombrix::linux_desktop
