#pragma once

// The accessibility service over AT-SPI. Elements are libatspi objects with
// libatspi's cache switched off for every application (cached trees went
// stale), so every read asks the application. A single attribute read makes
// the libatspi calls its facts need, one at a time; the batched read sends all
// of an element's D-Bus calls at once on the application's connection and
// then collects the answers (PipelinedReader). The application's windows are
// its AXFocusedWindow (the active one) and AXMainWindow; the element at a
// point belongs to the application owning the front X window there.

#include <memory>

#include "linux/x_connection.h"
#include "macos/accessibility.h"

namespace ombrix::linux_desktop {

class AtspiAccessibility final : public macos::Accessibility {
 public:
  // Nothing when the accessibility bus cannot be reached.
  static std::unique_ptr<AtspiAccessibility> connect(XConnection& x);
  ~AtspiAccessibility() override;

  bool is_process_trusted() override;
  macos::ElementHandle create_application(macos::Pid pid) override;
  macos::ElementHandle create_system_wide() override;
  macos::AxError set_messaging_timeout(const macos::ElementHandle& element, float seconds) override;
  macos::AttributeRead copy_attribute_value(const macos::ElementHandle& element,
                                            std::string_view attribute) override;
  std::vector<macos::AttributeRead> copy_multiple_attribute_values(
      const macos::ElementHandle& element, std::span<const std::string> attributes) override;
  macos::AxError set_attribute_value(const macos::ElementHandle& element,
                                     std::string_view attribute,
                                     const macos::PlatformValue& value) override;
  macos::AxError perform_action(const macos::ElementHandle& element,
                                std::string_view action) override;
  macos::ElementAtPosition copy_element_at_position(const macos::ElementHandle& system_wide,
                                                    float x, float y) override;
  macos::ElementPid get_pid(const macos::ElementHandle& element) override;

 private:
  explicit AtspiAccessibility(XConnection& x);
  macos::AttributeRead window_of_application(const macos::ElementHandle& application,
                                             std::string_view attribute);

  XConnection& x_;
  int timeout_ms_;
};

}  // namespace ombrix::linux_desktop
