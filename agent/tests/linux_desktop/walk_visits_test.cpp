// A state's walk of real applications through the adapter, in process: every visit recorded,
// the walk must go no further than what shows (closed menus' items were visited on every
// state), while the menus read from the menu bar still give their closed items; and the
// accessibility bus watched, a walk of an application without a peer-to-peer server must not
// ask for one again (a Qt application was asked before every call). Runs in
// scripts/linux-session with the applications suite.

// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include <dbus/dbus.h>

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

// The adapter on this session's desktop, and an application it starts, once frontmost and
// listing elements.
class StartedApplication {
 public:
  explicit StartedApplication(const std::vector<std::string>& command)
      : home_("ombrix-walk-visits"), launched_(home_.command(command)) {
    std::string error;
    desktop_ = linux_desktop::LinuxPlatform::connect(&error);
    if (!desktop_) {
      ADD_FAILURE() << error;
      return;
    }
    desktop::Platform platform = desktop_->platform();
    screen_ = platform.window_server.display_bounds(platform.window_server.main_display_id());
    for (const auto until = std::chrono::steady_clock::now() + 40s;
         pid_ == 0 && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(200ms)) {
      const auto frontmost = platform.workspace.frontmost_application();
      const desktop::Pid candidate =
          frontmost ? platform.workspace.process_identifier(frontmost) : 0;
      if (testing::started_by(candidate, launched_.pid()) &&
          !walk(platform.accessibility, candidate, screen_).elements.empty()) {
        pid_ = candidate;
      }
    }
  }

  desktop::Pid pid() const { return pid_; }
  const desktop::Rect& screen() const { return screen_; }
  Accessibility& accessibility() { return desktop_->platform().accessibility; }

 private:
  testing::SuiteHome home_;
  LaunchedApp launched_;
  std::unique_ptr<linux_desktop::LinuxPlatform> desktop_;
  desktop::Rect screen_;
  desktop::Pid pid_ = 0;
};

TEST(ClosedMenusApplicationsTest, AStateWalksNothingBelowWhatIsNotShowing) {
  StartedApplication editor({"mousepad", "--disable-server"});
  const desktop::Pid pid = editor.pid();
  ASSERT_NE(pid, 0) << "the editor never showed its window";
  const desktop::Rect& screen = editor.screen();

  RecordedVisits recorded(editor.accessibility());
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
  Accessibility& ax = editor.accessibility();
  const ElementHandle bar = desktop::menu_bar(ax, ax.create_application(pid));
  ASSERT_TRUE(bar);
  const std::vector<desktop::MenuEntry> convert =
      entries_along(ax, desktop::menu_entries(ax, bar, std::nullopt), {"Edit", "Convert"});
  EXPECT_TRUE(std::any_of(convert.begin(), convert.end(), [](const desktop::MenuEntry& e) {
    return e.title == "To Uppercase";
  })) << "Edit > Convert gives no To Uppercase";
}

// Counts the calls of one method on the accessibility bus, which lets its own user watch it.
class BusCalls {
 public:
  explicit BusCalls(const char* method) : method_(method) {
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
    if (!session) return;
    dbus_connection_set_exit_on_disconnect(session, false);
    DBusMessage* ask =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(session, ask, 1000, nullptr);
    dbus_message_unref(ask);
    const char* address = nullptr;
    if (reply &&
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID)) {
      bus_ = dbus_connection_open_private(address, nullptr);
    }
    if (reply) dbus_message_unref(reply);
    dbus_connection_close(session);
    dbus_connection_unref(session);
    if (!bus_ || !dbus_bus_register(bus_, nullptr)) return;
    const std::string rule = "type='method_call',member='" + method_ + "'";
    const char* rule_text = rule.c_str();
    DBusMessageIter iter;
    DBusMessageIter rules;
    DBusMessage* become = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                       DBUS_INTERFACE_MONITORING, "BecomeMonitor");
    dbus_message_iter_init_append(become, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &rules);
    dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule_text);
    dbus_message_iter_close_container(&iter, &rules);
    const dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &flags);
    DBusMessage* became = dbus_connection_send_with_reply_and_block(bus_, become, 1000, nullptr);
    dbus_message_unref(become);
    watching_ = became != nullptr;
    if (became) dbus_message_unref(became);
  }
  ~BusCalls() {
    if (!bus_) return;
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
  }
  BusCalls(const BusCalls&) = delete;
  BusCalls& operator=(const BusCalls&) = delete;

  bool watching() const { return watching_; }
  // The calls seen so far, once the bus has been quiet for a moment.
  std::size_t seen() {
    for (auto quiet_since = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - quiet_since < 300ms;) {
      dbus_connection_read_write(bus_, 50);
      while (DBusMessage* message = dbus_connection_pop_message(bus_)) {
        quiet_since = std::chrono::steady_clock::now();
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
            dbus_message_has_member(message, method_.c_str())) {
          ++seen_;
        }
        dbus_message_unref(message);
      }
    }
    return seen_;
  }

 private:
  std::string method_;
  DBusConnection* bus_ = nullptr;
  bool watching_ = false;
  std::size_t seen_ = 0;
};

// Qt has no peer-to-peer server and says so; the adapter asked again before every call, a
// second round trip each.
TEST(QtWalkApplicationsTest, AnApplicationWithoutAPeerServerIsNotAskedForOneAgain) {
  StartedApplication editor({"featherpad"});
  ASSERT_NE(editor.pid(), 0) << "the editor never showed its window";
  BusCalls asked("GetApplicationBusAddress");
  ASSERT_TRUE(asked.watching()) << "the accessibility bus cannot be watched";
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(walk(editor.accessibility(), editor.pid(), editor.screen()).elements.empty());
  }
  EXPECT_EQ(asked.seen(), 0U) << "asked for the peer-to-peer server during two walks";
}

// Finding the focused window reads each window's place once: the active window's X window is
// found by its title, without reading the window's facts a second time to match it among
// the application's X windows.
TEST(QtWalkApplicationsTest, TheFocusedWindowsPlaceIsReadOnce) {
  StartedApplication editor({"featherpad"});
  ASSERT_NE(editor.pid(), 0) << "the editor never showed its window";
  Accessibility& ax = editor.accessibility();
  const ElementHandle application = ax.create_application(editor.pid());
  const AttributeRead windows = ax.copy_attribute_value(application, "AXWindows");
  ASSERT_TRUE(windows.value);
  BusCalls asked("GetExtents");
  ASSERT_TRUE(asked.watching()) << "the accessibility bus cannot be watched";
  const AttributeRead focused = ax.copy_attribute_value(application, "AXFocusedWindow");
  ASSERT_TRUE(focused.value && focused.value->element());
  EXPECT_EQ(asked.seen(), desktop::element_list(*windows.value).size());
}

}  // namespace
}  // namespace ombrix::test
