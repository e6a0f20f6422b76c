#pragma once

// The accessibility service over AT-SPI. Elements are libatspi objects, used
// only for what names them (application and path): every read asks the
// application with D-Bus calls of the adapter's own, each bounded by the
// timeout in force, never through libatspi's blocking getters or its cache
// (cached trees went stale, and its event handlers deadlock). A single
// attribute read makes the calls its facts need, one at a time; the batched
// read sends all of an element's calls at once and then collects the answers. The application's
// windows are its AXWindows, AXFocusedWindow (the active one) and AXMainWindow; a window's
// place, size, minimized state, raising and close button go through its X window and the window
// manager (window_elements.h). The application's AXMenuBar is the menu bar inside its windows.
// The element at a point belongs to the application owning the front X window there.

#include <memory>

#include "adapters/linux_desktop/element_facts.h"
#include "adapters/linux_desktop/x_connection.h"
#include "ports/accessibility.h"

namespace ombrix::linux_desktop {

class AtspiAccessibility final : public desktop::Accessibility {
 public:
  // Nothing when the accessibility bus cannot be reached.
  static std::unique_ptr<AtspiAccessibility> connect(XConnection& x);
  ~AtspiAccessibility() override;

  bool is_process_trusted() override;
  desktop::ElementHandle create_application(desktop::Pid pid) override;
  desktop::ElementHandle create_system_wide() override;
  desktop::AxError set_messaging_timeout(const desktop::ElementHandle& element,
                                         float seconds) override;
  desktop::AttributeRead copy_attribute_value(const desktop::ElementHandle& element,
                                              std::string_view attribute) override;
  std::vector<desktop::AttributeRead> copy_multiple_attribute_values(
      const desktop::ElementHandle& element, std::span<const std::string> attributes) override;
  desktop::AxError set_attribute_value(const desktop::ElementHandle& element,
                                       std::string_view attribute,
                                       const desktop::PlatformValue& value) override;
  desktop::AxError perform_action(const desktop::ElementHandle& element,
                                  std::string_view action) override;
  desktop::ElementAtPosition copy_element_at_position(const desktop::ElementHandle& system_wide,
                                                      float x, float y) override;
  desktop::ElementPid get_pid(const desktop::ElementHandle& element) override;
  desktop::ElementWindow get_window(const desktop::ElementHandle& element) override;
  // AT-SPI's events are not observed (its handlers deadlocked): every observer is refused, and
  // a wait polls.
  desktop::ObserverCreate create_observer(desktop::Pid pid) override;
  desktop::AxError add_notification(const desktop::ObserverHandle& observer,
                                    const desktop::ElementHandle& element,
                                    std::string_view notification) override;
  std::uint64_t notifications_received(const desktop::ObserverHandle& observer) override;

 private:
  AtspiAccessibility(XConnection& x, desktop::ElementHandle desktop);
  desktop::AxError close_menu(const desktop::ElementHandle& element);
  // An element of the adapter's own for a window the bus does not show (bare_elements.h).
  static bool is_bare(const desktop::ElementHandle& element);
  desktop::ElementHandle in_front_of(const desktop::ElementHandle& window,
                                     const ElementFacts& facts);
  desktop::AttributeRead windows_of_application(const desktop::ElementHandle& application);
  desktop::AttributeRead window_of_application(const desktop::ElementHandle& application,
                                               std::string_view attribute);

  XConnection& x_;
  desktop::ElementHandle desktop_;  // the registry's root: its children are the applications
  int timeout_ms_;
};

}  // namespace ombrix::linux_desktop
