#include "adapters/linux_desktop/bare_elements.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/ref_box.h"
#include "adapters/linux_desktop/window_elements.h"
#include "adapters/linux_desktop/window_requests.h"
#include "ports/ax_names.h"

namespace ombrix::linux_desktop {
namespace {

using desktop::AttributeRead;
using desktop::kAxNoValue;
using desktop::kAxSuccess;
using desktop::PlatformValue;
namespace ax_attribute = desktop::ax_attribute;

struct BareApplication {
  desktop::Pid pid = 0;
};
struct BareWindow {
  Window client = None;
};

AttributeRead text(std::string value) {
  return {kAxSuccess, PlatformValue(std::move(value))};
}

AttributeRead application_attribute(XConnection& x, desktop::Pid pid, std::string_view attribute) {
  if (attribute == ax_attribute::kRole) return text("AXApplication");
  if (attribute == ax_attribute::kWindows || attribute == ax_attribute::kChildren) {
    desktop::PlatformArray windows;
    for (const ManagedWindow& window : managed_windows(x)) {
      if (window.pid == pid) windows.emplace_back(bare_window(window.client));
    }
    return {kAxSuccess, PlatformValue(std::move(windows))};
  }
  if (attribute == ax_attribute::kFocusedWindow || attribute == ax_attribute::kMainWindow) {
    const Window active = active_window(x);
    Window chosen = None;
    for (const DesktopWindow& window : on_screen_windows(x)) {
      if (window.pid != pid || window.level != kNormalWindowLevel) continue;
      if (window.client == active || (chosen == None && attribute == ax_attribute::kMainWindow)) {
        chosen = window.client;
      }
      if (window.client == active) break;
    }
    if (chosen == None) return {kAxNoValue, std::nullopt};
    return {kAxSuccess, PlatformValue(bare_window(chosen))};
  }
  return {kAxNoValue, std::nullopt};
}

AttributeRead window_attribute(XConnection& x, Window client, std::string_view attribute) {
  if (attribute == ax_attribute::kRole) return text("AXWindow");
  if (attribute == ax_attribute::kSubrole) {
    const std::vector<unsigned long> types = x.longs(client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    const bool dialog =
        std::find(types.begin(), types.end(), x.atom("_NET_WM_WINDOW_TYPE_DIALOG")) != types.end();
    return text(dialog ? "AXDialog" : "AXStandardWindow");
  }
  if (attribute == ax_attribute::kTitle) {
    std::string title = x.text(client, "_NET_WM_NAME", "WM_NAME").value_or("");
    if (title.empty()) return {kAxNoValue, std::nullopt};
    return text(std::move(title));
  }
  if (attribute == ax_attribute::kPosition || attribute == ax_attribute::kSize) {
    const std::optional<desktop::Rect> frame = client_frame(x, client);
    if (!frame) return {desktop::kAxInvalidElement, std::nullopt};
    if (attribute == ax_attribute::kPosition) {
      return {kAxSuccess, PlatformValue(desktop::Point{frame->x, frame->y})};
    }
    return {kAxSuccess, PlatformValue(desktop::Size{frame->width, frame->height})};
  }
  if (attribute == ax_attribute::kMinimized)
    return {kAxSuccess, PlatformValue(is_minimized(x, client))};
  if (attribute == ax_attribute::kCloseButton)
    return {kAxSuccess, PlatformValue(close_button_of(client))};
  if (attribute == ax_attribute::kEnabled) return {kAxSuccess, PlatformValue(true)};
  if (attribute == ax_attribute::kFocused)
    return {kAxSuccess, PlatformValue(active_window(x) == client)};
  if (attribute == ax_attribute::kChildren)
    return {kAxSuccess, PlatformValue(desktop::PlatformArray{})};
  return {kAxNoValue, std::nullopt};
}

}  // namespace

desktop::ElementHandle bare_application(desktop::Pid pid) {
  return box_handle<desktop::ElementHandle>(BareApplication{pid});
}

desktop::ElementHandle bare_window(Window client) {
  return box_handle<desktop::ElementHandle>(BareWindow{client});
}

std::optional<desktop::Pid> bare_application_pid(const desktop::ElementHandle& element) {
  if (!element.counted_by(RefBox<BareApplication>::kCounting)) return std::nullopt;
  return unbox<BareApplication>(element)->pid;
}

std::optional<Window> bare_window_client(const desktop::ElementHandle& element) {
  if (!element.counted_by(RefBox<BareWindow>::kCounting)) return std::nullopt;
  return unbox<BareWindow>(element)->client;
}

bool owns_managed_window(XConnection& x, desktop::Pid pid) {
  const std::vector<ManagedWindow> windows = managed_windows(x);
  return pid > 0 && std::any_of(windows.begin(), windows.end(),
                                [pid](const ManagedWindow& window) { return window.pid == pid; });
}

AttributeRead bare_attribute(XConnection& x, const desktop::ElementHandle& element,
                             std::string_view attribute) {
  if (const std::optional<desktop::Pid> pid = bare_application_pid(element)) {
    return application_attribute(x, *pid, attribute);
  }
  if (const std::optional<Window> client = bare_window_client(element)) {
    return window_attribute(x, *client, attribute);
  }
  return {desktop::kAxIllegalArgument, std::nullopt};
}

}  // namespace ombrix::linux_desktop
