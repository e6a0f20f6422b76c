// A state's walk of a real application through the adapter, in process, with every visit
// recorded: the walk must go no further than what shows (closed menus' items were visited
// on every state), while the menus read from the menu bar still give their closed items.
// Runs in scripts/linux-session with the applications suite.

// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "adapters/linux_desktop/linux_platform.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_collection.h"
#include "desktop/menus/menu_entries.h"
#include "desktop_harness.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using desktop::Accessibility;
using desktop::AttributeRead;
using desktop::ElementHandle;

// Passes every call on; of each batched read that asks for a node's size and children, keeps
// what they were.
class RecordedVisits : public Accessibility {
 public:
  struct Visit {
    std::optional<std::string> role;
    std::optional<desktop::Size> size;
    std::size_t children = 0;
  };

  explicit RecordedVisits(Accessibility& ax) : ax_(ax) {}
  const std::vector<Visit>& visits() const { return visits_; }

  bool is_process_trusted() override { return ax_.is_process_trusted(); }
  ElementHandle create_application(desktop::Pid pid) override {
    return ax_.create_application(pid);
  }
  ElementHandle create_system_wide() override { return ax_.create_system_wide(); }
  desktop::AxError set_messaging_timeout(const ElementHandle& element, float seconds) override {
    return ax_.set_messaging_timeout(element, seconds);
  }
  AttributeRead copy_attribute_value(const ElementHandle& element,
                                     std::string_view attribute) override {
    return ax_.copy_attribute_value(element, attribute);
  }
  std::vector<AttributeRead> copy_multiple_attribute_values(
      const ElementHandle& element, std::span<const std::string> attributes) override {
    std::vector<AttributeRead> reads = ax_.copy_multiple_attribute_values(element, attributes);
    const auto at = [&](std::string_view name) -> const AttributeRead* {
      const auto found = std::find(attributes.begin(), attributes.end(), name);
      const auto index = static_cast<std::size_t>(found - attributes.begin());
      return found == attributes.end() || index >= reads.size() ? nullptr : &reads[index];
    };
    const AttributeRead* role = at("AXRole");
    const AttributeRead* size = at("AXSize");
    const AttributeRead* children = at("AXChildren");
    if (role && size && children) {
      Visit visit;
      if (role->value) visit.role = desktop::text_from_value(role->value);
      if (size->value) visit.size = size->value->size();
      if (children->value) visit.children = desktop::element_list(*children->value).size();
      visits_.push_back(visit);
    }
    return reads;
  }
  desktop::AxError set_attribute_value(const ElementHandle& element, std::string_view attribute,
                                       const desktop::PlatformValue& value) override {
    return ax_.set_attribute_value(element, attribute, value);
  }
  desktop::AxError perform_action(const ElementHandle& element, std::string_view action) override {
    return ax_.perform_action(element, action);
  }
  desktop::ElementAtPosition copy_element_at_position(const ElementHandle& system_wide, float x,
                                                      float y) override {
    return ax_.copy_element_at_position(system_wide, x, y);
  }
  desktop::ElementPid get_pid(const ElementHandle& element) override {
    return ax_.get_pid(element);
  }
  desktop::ElementWindow get_window(const ElementHandle& element) override {
    return ax_.get_window(element);
  }
  desktop::ObserverCreate create_observer(desktop::Pid pid) override {
    return ax_.create_observer(pid);
  }
  desktop::AxError add_notification(const desktop::ObserverHandle& observer,
                                    const ElementHandle& element,
                                    std::string_view notification) override {
    return ax_.add_notification(observer, element, notification);
  }
  std::uint64_t notifications_received(const desktop::ObserverHandle& observer) override {
    return ax_.notifications_received(observer);
  }

 private:
  Accessibility& ax_;
  std::vector<Visit> visits_;
};

// A state's walk of the application's focused window on the main display.
desktop::ElementCollection walk(Accessibility& ax, desktop::Pid pid, const desktop::Rect& screen) {
  desktop::ElementCollection collection;
  desktop::WalkOptions options;
  options.deadline = desktop::walk_deadline(std::chrono::steady_clock::now());
  options.visible = screen;
  if (const auto app = desktop::prepare_app_for_collection(ax, pid)) {
    std::vector<ElementHandle> references;
    desktop::collect_elements(ax, app->root, options, references, collection);
  }
  return collection;
}

// The entries below `level` along `path`, read from closed menus; empty when one is missing.
std::vector<desktop::MenuEntry> entries_along(Accessibility& ax,
                                              std::vector<desktop::MenuEntry> level,
                                              const std::vector<std::string>& path) {
  for (const std::string& title : path) {
    const auto found = std::find_if(level.begin(), level.end(),
                                    [&](const desktop::MenuEntry& e) { return e.title == title; });
    if (found == level.end() || !found->children) return {};
    level = desktop::menu_entries(ax, found->element, found->children);
  }
  return level;
}

TEST(ClosedMenusApplicationsTest, AStateWalksNothingBelowWhatIsNotShowing) {
  std::string error;
  const std::unique_ptr<linux_desktop::LinuxPlatform> desktop =
      linux_desktop::LinuxPlatform::connect(&error);
  ASSERT_TRUE(desktop) << error;
  desktop::Platform platform = desktop->platform();
  const desktop::Rect screen =
      platform.window_server.display_bounds(platform.window_server.main_display_id());
  const testing::SuiteHome home("ombrix-closed-menus");
  LaunchedApp editor(home.command({"mousepad", "--disable-server"}));

  desktop::Pid pid = 0;
  for (const auto until = std::chrono::steady_clock::now() + 40s;
       pid == 0 && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(200ms)) {
    const auto frontmost = platform.workspace.frontmost_application();
    const desktop::Pid candidate = frontmost ? platform.workspace.process_identifier(frontmost) : 0;
    if (testing::started_by(candidate, editor.pid()) &&
        !walk(platform.accessibility, candidate, screen).elements.empty()) {
      pid = candidate;
    }
  }
  ASSERT_NE(pid, 0) << "the editor never showed its window";

  RecordedVisits recorded(platform.accessibility);
  EXPECT_FALSE(walk(recorded, pid, screen).elements.empty());
  std::size_t below_hidden = 0;
  std::size_t hidden_items = 0;
  for (const RecordedVisits::Visit& visit : recorded.visits()) {
    const bool hidden = visit.size && visit.size->width == 0 && visit.size->height == 0;
    if (hidden) below_hidden += visit.children;
    if (hidden && visit.role == "AXMenuItem") ++hidden_items;
  }
  EXPECT_EQ(below_hidden, 0U) << "of " << recorded.visits().size()
                              << " visits, children of hidden elements (closed submenus' items)";
  // Nor are the items of a closed menu whose title shows in the menu bar visited.
  EXPECT_EQ(hidden_items, 0U) << "of " << recorded.visits().size()
                              << " visits, hidden menu items (closed menus' items)";

  // The menus, read from the menu bar, still give the items of closed menus and submenus.
  Accessibility& ax = platform.accessibility;
  const ElementHandle bar = desktop::menu_bar(ax, ax.create_application(pid));
  ASSERT_TRUE(bar);
  const std::vector<desktop::MenuEntry> convert =
      entries_along(ax, desktop::menu_entries(ax, bar, std::nullopt), {"Edit", "Convert"});
  EXPECT_TRUE(std::any_of(convert.begin(), convert.end(), [](const desktop::MenuEntry& e) {
    return e.title == "To Uppercase";
  })) << "Edit > Convert gives no To Uppercase";
}

}  // namespace
}  // namespace ombrix::test
