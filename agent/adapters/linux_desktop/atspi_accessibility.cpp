#include "adapters/linux_desktop/atspi_accessibility.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "adapters/linux_desktop/application_processes.h"
#include "adapters/linux_desktop/application_traits.h"
#include "adapters/linux_desktop/atspi_calls.h"
#include "adapters/linux_desktop/atspi_element.h"
#include "adapters/linux_desktop/bare_elements.h"
#include "adapters/linux_desktop/dbus_fact_reader.h"
#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/menu_bar_search.h"
#include "adapters/linux_desktop/window_elements.h"
#include "adapters/linux_desktop/window_requests.h"
#include "ports/ax_names.h"

namespace ombrix::linux_desktop {
namespace {

using desktop::AttributeRead;
using desktop::AxError;
using desktop::ElementHandle;
using desktop::kAxSuccess;

// The timeout before the agent sets one, and after it sets 0.
constexpr int kDefaultTimeoutMs = 1000;
// The signals libatspi subscribes to in atspi_init, spelled as it does.
constexpr const char* kLibatspiSignalRules[] = {
    "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
    "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'",
    "type='signal', interface='org.freedesktop.DBus', member='NameOwnerChanged'",
};

// One D-Bus round trip per fact.
FactReader one_call_reader(AtspiAccessible* accessible, int timeout_ms) {
  return [accessible, timeout_ms](Fact fact, ElementFacts& facts) {
    read_facts(accessible, std::span<const Fact>(&fact, 1), facts, timeout_ms);
  };
}

// Whether an element's value is its text or its number shows only in its role,
// so the first batched read of an element asks for it in a second round
// (asking an object for an interface it lacks makes toolkits complain). The
// answer is kept on the object, and later reads ask for it with the rest: the
// value itself is always read afresh, only the choice of call is remembered.
GQuark value_fact_key() {
  static const GQuark key = g_quark_from_static_string("ombrix-value-fact");
  return key;
}

std::optional<Fact> remembered_value_fact(AtspiAccessible* accessible) {
  const auto stored = GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(accessible), value_fact_key()));
  if (stored == 0) return std::nullopt;
  return static_cast<Fact>(stored - 1);
}

// Keeps what this read's role showed; a read that did not learn the role keeps the old choice.
void remember_value_fact(AtspiAccessible* accessible, const ElementFacts& facts) {
  for (Fact fact : {Fact::kRole, Fact::kStates}) {
    const auto index = static_cast<unsigned>(fact);
    if (!facts.read[index] || facts.errors[index] != kAxSuccess) return;
  }
  const std::optional<Fact> fact = value_fact(facts.role, facts.states);
  const guint stored = fact ? static_cast<guint>(*fact) + 1 : 0;
  g_object_set_qdata(G_OBJECT(accessible), value_fact_key(), GUINT_TO_POINTER(stored));
}

// An element with a name needs no label beside it, so its relations are asked for only when
// it had no name at its last read; one that has lost its name has them read in a second round.
GQuark named_key() {
  static const GQuark key = g_quark_from_static_string("ombrix-named");
  return key;
}

bool was_named(AtspiAccessible* accessible) {
  return g_object_get_qdata(G_OBJECT(accessible), named_key()) != nullptr;
}

void remember_named(AtspiAccessible* accessible, const ElementFacts& facts) {
  const auto index = static_cast<unsigned>(Fact::kName);
  if (!facts.read[index] || facts.errors[index] != kAxSuccess) return;
  g_object_set_qdata(G_OBJECT(accessible), named_key(),
                     facts.name.empty() ? nullptr : GUINT_TO_POINTER(1));
}

}  // namespace

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::connect(XConnection& x) {
  if (atspi_init() < 0) return nullptr;
  DBusConnection* bus = atspi_get_a11y_bus();
  if (!bus) return nullptr;
  // libatspi subscribes to the toolkits' change signals to keep its cache, and its handlers
  // make blocking calls from within dispatch, which deadlock. Nothing here reads its cache,
  // so the signals are not wanted (without an error to fill, these calls do not wait).
  for (const char* rule : kLibatspiSignalRules) dbus_bus_remove_match(bus, rule, nullptr);
  atspi_set_timeout(kDefaultTimeoutMs, kDefaultTimeoutMs);
  // The desktop object is made once, with one blocking call to the registry; from here on
  // the adapter's own calls, each with its deadline, are the only ones.
  ElementHandle desktop = adopt_element(atspi_get_desktop(0));
  if (!desktop) return nullptr;
  return std::unique_ptr<AtspiAccessibility>(new AtspiAccessibility(x, std::move(desktop)));
}

AtspiAccessibility::AtspiAccessibility(XConnection& x, ElementHandle desktop)
    : x_(x), desktop_(std::move(desktop)), timeout_ms_(kDefaultTimeoutMs) {}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::is_process_trusted() {
  constexpr Fact kChildren[] = {Fact::kChildren};
  ElementFacts facts;
  read_facts(accessible_of(desktop_), kChildren, facts, timeout_ms_);
  return facts.errors[static_cast<unsigned>(Fact::kChildren)] == kAxSuccess;
}

ElementHandle AtspiAccessibility::create_application(desktop::Pid pid) {
  constexpr Fact kChildren[] = {Fact::kChildren};
  ElementFacts facts;
  read_facts(accessible_of(desktop_), kChildren, facts, timeout_ms_);
  std::vector<AtspiAccessible*> applications;
  for (const ElementHandle& child : facts.children) applications.push_back(accessible_of(child));
  const std::vector<ProcessAnswer> owners = processes_of(applications, timeout_ms_);
  for (std::size_t i = 0; i < owners.size(); ++i) {
    if (owners[i].error == kAxSuccess && owners[i].pid == pid) return facts.children[i];
  }
  // Not on the accessibility bus: its X windows still are what it shows.
  if (owns_managed_window(x_, pid)) return bare_application(pid);
  return {};
}

bool AtspiAccessibility::is_bare(const ElementHandle& element) {
  return bare_application_pid(element) || bare_window_client(element);
}

ElementHandle AtspiAccessibility::create_system_wide() {
  return desktop_;
}

AxError AtspiAccessibility::set_messaging_timeout(const ElementHandle& element, float seconds) {
  if (!element || !(seconds >= 0)) return desktop::kAxIllegalArgument;
  // One timeout for all applications. 0 gives the default back, as on a Mac; read as 1 ms it
  // would fail every call after a screen state on a busy machine.
  timeout_ms_ = seconds == 0 ? kDefaultTimeoutMs
                             : std::max(1, static_cast<int>(std::lround(seconds * 1000.0F)));
  return kAxSuccess;
}

AttributeRead AtspiAccessibility::window_of_application(const ElementHandle& application,
                                                        std::string_view attribute) {
  constexpr Fact kChildren[] = {Fact::kChildren};
  constexpr Fact kRoleAndStates[] = {Fact::kRole, Fact::kStates};
  // Where the window is tells where its application measures its frames from; its name, which
  // X window it is.
  constexpr Fact kWindowFacts[] = {Fact::kRole, Fact::kStates, Fact::kExtents, Fact::kName};
  ElementFacts app_facts;
  read_facts(accessible_of(application), kChildren, app_facts, timeout_ms_);
  if (const AxError failed = app_facts.errors[static_cast<unsigned>(Fact::kChildren)]) {
    return {failed, std::nullopt};
  }
  // All of its windows in one round trip.
  std::vector<AtspiAccessible*> windows;
  for (const ElementHandle& window : app_facts.children) windows.push_back(accessible_of(window));
  std::vector<ElementFacts> window_facts(windows.size());
  read_facts_together(windows, kWindowFacts, window_facts, timeout_ms_);
  ElementHandle first_visible;
  const ElementFacts* first_visible_facts = nullptr;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const ElementHandle& window = app_facts.children[i];
    const ElementFacts& facts = window_facts[i];
    for (Fact fact : kRoleAndStates) {
      if (const AxError failed = facts.errors[static_cast<unsigned>(fact)]) {
        return {failed, std::nullopt};
      }
    }
    if (!is_window_role(facts.role)) continue;
    if (has_state(facts.states, ATSPI_STATE_ACTIVE)) {
      learn_traits(windows[i], facts.extents.x, facts.extents.y, x_, timeout_ms_);
      return {kAxSuccess, desktop::PlatformValue(in_front_of(window, facts))};
    }
    if (!first_visible && has_state(facts.states, ATSPI_STATE_SHOWING)) {
      first_visible = window;
      first_visible_facts = &facts;
    }
  }
  // A main window is any shown one; only the active window has the focus.
  if (attribute == desktop::ax_attribute::kMainWindow && first_visible) {
    learn_traits(accessible_of(first_visible), first_visible_facts->extents.x,
                 first_visible_facts->extents.y, x_, timeout_ms_);
    return {kAxSuccess, desktop::PlatformValue(in_front_of(first_visible, *first_visible_facts))};
  }
  return {desktop::kAxNoValue, std::nullopt};
}

// The window element the application shows in front: `window`, unless the active X window
// is another of the application's that its tree lacks (Chromium's file dialog). Then that X
// window, as an element without children, so that nothing behind it is listed.
ElementHandle AtspiAccessibility::in_front_of(const ElementHandle& window,
                                              const ElementFacts& facts) {
  const Window active = active_window(x_);
  if (active == None) return window;
  // The active X window titled as the window is that window, as its matching would find
  // among the application's windows: one title read instead of the window list.
  if (facts.errors[static_cast<unsigned>(Fact::kName)] == kAxSuccess && !facts.name.empty() &&
      x_.text(active, "_NET_WM_NAME", "WM_NAME") == facts.name) {
    return window;
  }
  AtspiAccessible* const accessible = accessible_of(window);
  const ProcessAnswer owner = processes_of(std::span(&accessible, 1), timeout_ms_).front();
  if (owner.error != kAxSuccess || window_owner(x_, active) != owner.pid) return window;
  const std::optional<Window> client = client_of_window(x_, accessible, timeout_ms_);
  if (!client || *client == active) return window;
  return bare_window(active);
}

AttributeRead AtspiAccessibility::windows_of_application(const ElementHandle& application) {
  constexpr Fact kChildren[] = {Fact::kChildren};
  constexpr Fact kRole[] = {Fact::kRole};
  ElementFacts app_facts;
  read_facts(accessible_of(application), kChildren, app_facts, timeout_ms_);
  if (const AxError failed = app_facts.errors[static_cast<unsigned>(Fact::kChildren)]) {
    return {failed, std::nullopt};
  }
  desktop::PlatformArray windows;
  for (const ElementHandle& child : app_facts.children) {
    ElementFacts facts;
    read_facts(accessible_of(child), kRole, facts, timeout_ms_);
    if (facts.errors[static_cast<unsigned>(Fact::kRole)] == kAxSuccess &&
        is_window_role(facts.role)) {
      windows.emplace_back(child);
    }
  }
  return {kAxSuccess, desktop::PlatformValue(std::move(windows))};
}

AttributeRead AtspiAccessibility::copy_attribute_value(const ElementHandle& element,
                                                       std::string_view attribute) {
  if (!element) return {desktop::kAxIllegalArgument, std::nullopt};
  if (is_bare(element)) return bare_attribute(x_, element, attribute);
  if (attribute == desktop::ax_attribute::kFocusedWindow ||
      attribute == desktop::ax_attribute::kMainWindow) {
    return window_of_application(element, attribute);
  }
  if (attribute == desktop::ax_attribute::kWindows) return windows_of_application(element);
  // Status icons are not in the accessibility tree here (tray protocols of their own carry
  // them): no application has an extras menu bar.
  if (attribute == desktop::ax_attribute::kExtrasMenuBar) {
    return {desktop::kAxNotImplemented, std::nullopt};
  }
  if (attribute == desktop::ax_attribute::kMenuBar) {
    ElementHandle bar = find_menu_bar(element, timeout_ms_);
    if (!bar) return {desktop::kAxNoValue, std::nullopt};
    return {kAxSuccess, desktop::PlatformValue(through_menu_bar(bar))};
  }
  if (attribute == desktop::ax_attribute::kPosition || attribute == desktop::ax_attribute::kSize) {
    // A window's place is its frame, decorations included, as on the Mac; toolkits other than
    // GTK 3 give only their client area.
    constexpr Fact kPlaceFacts[] = {Fact::kRole, Fact::kStates, Fact::kExtents};
    ElementFacts facts;
    read_facts(accessible_of(element), kPlaceFacts, facts, timeout_ms_);
    if (facts.errors[static_cast<unsigned>(Fact::kRole)] == kAxSuccess &&
        is_window_role(facts.role)) {
      const std::optional<Window> client =
          client_of_window(x_, accessible_of(element), timeout_ms_);
      const std::optional<desktop::Rect> frame = client ? client_frame(x_, *client) : std::nullopt;
      if (frame && attribute == desktop::ax_attribute::kPosition) {
        return {kAxSuccess, desktop::PlatformValue(desktop::Point{frame->x, frame->y})};
      }
      if (frame) {
        return {kAxSuccess, desktop::PlatformValue(desktop::Size{frame->width, frame->height})};
      }
    }
    return attribute_from_facts(attribute, facts,
                                one_call_reader(accessible_of(element), timeout_ms_));
  }
  if (attribute == desktop::ax_attribute::kMinimized ||
      attribute == desktop::ax_attribute::kCloseButton) {
    // What the window manager knows of a window, asked of its X window.
    const std::optional<Window> client = client_of_window(x_, accessible_of(element), timeout_ms_);
    if (!client) return {desktop::kAxAttributeUnsupported, std::nullopt};
    if (attribute == desktop::ax_attribute::kMinimized)
      return {kAxSuccess, desktop::PlatformValue(is_minimized(x_, *client))};
    return {kAxSuccess, desktop::PlatformValue(close_button_of(*client))};
  }
  if (attribute == desktop::ax_attribute::kValue) {
    // The role it depends on and the text or number remembered for it, in one round trip.
    const std::string value(attribute);
    return std::move(copy_multiple_attribute_values(element, std::span(&value, 1)).front());
  }
  ElementFacts facts;
  facts.through_menu_bar = is_through_menu_bar(element);
  return attribute_from_facts(attribute, facts,
                              one_call_reader(accessible_of(element), timeout_ms_));
}

std::vector<AttributeRead> AtspiAccessibility::copy_multiple_attribute_values(
    const ElementHandle& element, std::span<const std::string> attributes) {
  std::vector<AttributeRead> reads;
  if (!element) {
    reads.assign(attributes.size(), {desktop::kAxIllegalArgument, std::nullopt});
    return reads;
  }
  if (is_bare(element)) {
    for (const std::string& attribute : attributes) {
      reads.push_back(bare_attribute(x_, element, attribute));
    }
    return reads;
  }
  AtspiAccessible* accessible = accessible_of(element);
  std::vector<Fact> wanted;
  const auto want = [&wanted](Fact fact) {
    if (std::find(wanted.begin(), wanted.end(), fact) == wanted.end()) wanted.push_back(fact);
  };
  const bool value_wanted = std::find(attributes.begin(), attributes.end(),
                                      desktop::ax_attribute::kValue) != attributes.end();
  for (const std::string& attribute : attributes) {
    for (Fact fact : facts_for(attribute)) want(fact);
  }
  if (value_wanted) {
    if (const std::optional<Fact> value = remembered_value_fact(accessible)) want(*value);
  }
  if (was_named(accessible)) std::erase(wanted, Fact::kLabelledBy);
  ElementFacts facts;
  facts.through_menu_bar = is_through_menu_bar(element);
  read_facts(accessible, wanted, facts, timeout_ms_);
  // An element that timed out once is not asked again within this read.
  const bool hung = std::any_of(std::begin(facts.errors), std::end(facts.errors),
                                [](AxError e) { return e == desktop::kAxCannotComplete; });
  const FactReader reader = hung ? FactReader([](Fact fact, ElementFacts& f) {
    f.errors[static_cast<unsigned>(fact)] = desktop::kAxCannotComplete;
  })
                                 : one_call_reader(accessible, timeout_ms_);
  reads.reserve(attributes.size());
  for (const std::string& attribute : attributes) {
    reads.push_back(attribute == desktop::ax_attribute::kFocusedWindow ||
                            attribute == desktop::ax_attribute::kMainWindow
                        ? window_of_application(element, attribute)
                        : attribute_from_facts(attribute, facts, reader));
  }
  if (value_wanted) remember_value_fact(accessible, facts);
  remember_named(accessible, facts);
  return reads;
}

AxError AtspiAccessibility::set_attribute_value(const ElementHandle& element,
                                                std::string_view attribute,
                                                const desktop::PlatformValue& value) {
  if (!element) return desktop::kAxIllegalArgument;
  AtspiAccessible* accessible = accessible_of(element);
  const std::optional<Window> bare = bare_window_client(element);
  if (!accessible && !bare) return desktop::kAxAttributeUnsupported;
  const std::optional<desktop::Point> point =
      attribute == desktop::ax_attribute::kPosition ? value.point() : std::nullopt;
  const std::optional<desktop::Size> size =
      attribute == desktop::ax_attribute::kSize ? value.size() : std::nullopt;
  const bool* minimized =
      attribute == desktop::ax_attribute::kMinimized ? value.boolean() : nullptr;
  if (point || size || minimized) {
    // A window is placed and minimized by its window manager, through its X window.
    const std::optional<Window> client =
        bare ? bare : client_of_window(x_, accessible, timeout_ms_);
    if (!client) return desktop::kAxAttributeUnsupported;
    if (minimized) {
      request_minimized(x_, *client, *minimized);
      return kAxSuccess;
    }
    return request_frame(x_, *client, point, size) ? kAxSuccess : desktop::kAxInvalidElement;
  }
  Message call;
  if (attribute == desktop::ax_attribute::kValue && value.string()) {
    call = new_call(accessible, "org.a11y.atspi.EditableText", "SetTextContents");
    const char* text = value.string()->c_str();
    if (call) dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  } else if (attribute == desktop::ax_attribute::kFocused && value.boolean() && *value.boolean()) {
    call = new_call(accessible, "org.a11y.atspi.Component", "GrabFocus");
  } else {
    // AXManualAccessibility among others: toolkits here export their trees once
    // the accessibility bus is switched on, so there is nothing to set per application.
    return desktop::kAxAttributeUnsupported;
  }
  const Reply reply = call_one(accessible, std::move(call), timeout_ms_);
  if (reply.error != kAxSuccess) return reply.error;
  if (!boolean_answer(reply)) return desktop::kAxFailure;
  if (attribute != desktop::ax_attribute::kValue) return kAxSuccess;
  // Some toolkits (Chromium's fields) answer true and change nothing: only a value read back
  // counts as set.
  constexpr Fact kReadBack[] = {Fact::kRole, Fact::kText};
  ElementFacts facts;
  read_facts(accessible, kReadBack, facts, timeout_ms_);
  for (Fact fact : kReadBack) {
    if (const AxError failed = facts.errors[static_cast<unsigned>(fact)]) return failed;
  }
  return holds_text(facts, *value.string()) ? kAxSuccess : desktop::kAxFailure;
}

AxError AtspiAccessibility::perform_action(const ElementHandle& element, std::string_view action) {
  if (!element) return desktop::kAxIllegalArgument;
  if (const std::optional<Window> closed = window_closed_by(element)) {
    if (action != desktop::ax_action::kPress) return desktop::kAxActionUnsupported;
    request_close(x_, *closed);
    return kAxSuccess;
  }
  AtspiAccessible* accessible = accessible_of(element);
  const std::optional<Window> bare = bare_window_client(element);
  if (action == desktop::ax_action::kRaise) {
    const std::optional<Window> client =
        bare ? bare : client_of_window(x_, accessible, timeout_ms_);
    if (!client) return desktop::kAxActionUnsupported;
    return request_raise(x_, *client) ? kAxSuccess : desktop::kAxCannotComplete;
  }
  if (!accessible) return desktop::kAxActionUnsupported;
  if (action == desktop::ax_action::kCancel) return close_menu(element);
  if (action != desktop::ax_action::kPress) return desktop::kAxActionUnsupported;
  const Reply listed =
      call_one(accessible, new_call(accessible, "org.a11y.atspi.Action", "GetActions"), timeout_ms_,
               desktop::kAxActionUnsupported);
  if (listed.error != kAxSuccess) return listed.error;
  // GetActions answers a(sss): each action's localized name, description and key binding.
  // The localized name is translated by GTK and empty in Chromium, so a press is chosen by
  // each action's own name (GetName), asked for all of them in one round trip.
  std::vector<std::string> names;
  DBusMessageIter iter;
  DBusMessageIter entries;
  if (dbus_message_iter_init(listed.message.get(), &iter) &&
      dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
    dbus_message_iter_recurse(&iter, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT;
         dbus_message_iter_next(&entries)) {
      DBusMessageIter fields;
      dbus_message_iter_recurse(&entries, &fields);
      const char* name = "";
      if (dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&fields, &name);
      }
      names.emplace_back(name);
    }
  }
  std::vector<Message> name_calls;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto index = static_cast<dbus_int32_t>(i);
    Message call = new_call(accessible, "org.a11y.atspi.Action", "GetName");
    if (call) dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    name_calls.push_back(std::move(call));
  }
  const std::vector<Reply> own_names =
      call_all(accessible, std::move(name_calls), timeout_ms_, desktop::kAxActionUnsupported);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char* name = nullptr;
    if (own_names[i].error == kAxSuccess &&
        dbus_message_get_args(own_names[i].message.get(), nullptr, DBUS_TYPE_STRING, &name,
                              DBUS_TYPE_INVALID) &&
        name && *name) {
      names[i] = name;
    }
  }
  // Another action (a label's "copy") is not what a press means.
  const std::optional<std::size_t> press = press_action(names);
  if (!press) return desktop::kAxActionUnsupported;
  auto chosen = static_cast<dbus_int32_t>(*press);
  Message call = new_call(accessible, "org.a11y.atspi.Action", "DoAction");
  if (call) dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &chosen, DBUS_TYPE_INVALID);
  const Reply done =
      call_one(accessible, std::move(call), timeout_ms_, desktop::kAxActionUnsupported);
  if (done.error != kAxSuccess) return done.error;
  return boolean_answer(done) ? kAxSuccess : desktop::kAxFailure;
}

// A menu opened by pressing its item in the menu bar closes when the bar's selection is
// cleared, as a click elsewhere would close it.
AxError AtspiAccessibility::close_menu(const ElementHandle& element) {
  constexpr Fact kRoleAndParent[] = {Fact::kRole, Fact::kParent};
  ElementFacts facts;
  read_facts(accessible_of(element), kRoleAndParent, facts, timeout_ms_);
  for (Fact fact : kRoleAndParent) {
    if (const AxError failed = facts.errors[static_cast<unsigned>(fact)]) return failed;
  }
  if (!is_menu_role(facts.role) || !facts.parent) return desktop::kAxActionUnsupported;
  AtspiAccessible* bar = accessible_of(facts.parent);
  const Reply cleared = call_one(bar, new_call(bar, "org.a11y.atspi.Selection", "ClearSelection"),
                                 timeout_ms_, desktop::kAxActionUnsupported);
  if (cleared.error != kAxSuccess) return cleared.error;
  return boolean_answer(cleared) ? kAxSuccess : desktop::kAxFailure;
}

desktop::ElementAtPosition AtspiAccessibility::copy_element_at_position(
    const ElementHandle& system_wide, float x, float y) {
  if (!system_wide) return {desktop::kAxIllegalArgument, {}};
  const auto px = static_cast<double>(x);
  const auto py = static_cast<double>(y);
  for (const DesktopWindow& window : on_screen_windows(x_)) {
    if (!window.bounds.contains({px, py})) continue;
    if (window.pid <= 0) return {desktop::kAxNoValue, {}};
    ElementHandle application = create_application(window.pid);
    if (!application) return {desktop::kAxNoValue, {}};
    return {kAxSuccess, std::move(application)};
  }
  return {desktop::kAxNoValue, {}};
}

desktop::ElementPid AtspiAccessibility::get_pid(const ElementHandle& element) {
  if (!element) return {desktop::kAxIllegalArgument, 0};
  if (const std::optional<desktop::Pid> pid = bare_application_pid(element)) {
    return {kAxSuccess, *pid};
  }
  if (const std::optional<Window> client = bare_window_client(element)) {
    const desktop::Pid pid = window_owner(x_, *client);
    return {pid > 0 ? kAxSuccess : desktop::kAxInvalidElement, pid};
  }
  AtspiAccessible* const accessible = accessible_of(element);
  const ProcessAnswer owner = processes_of(std::span(&accessible, 1), timeout_ms_).front();
  return {owner.error, owner.error == kAxSuccess ? owner.pid : 0};
}

desktop::ElementWindow AtspiAccessibility::get_window(const ElementHandle& element) {
  if (!element) return {desktop::kAxIllegalArgument, 0};
  const std::optional<Window> bare = bare_window_client(element);
  const std::optional<Window> client =
      bare ? bare : client_of_window(x_, accessible_of(element), timeout_ms_);
  if (!client) return {desktop::kAxFailure, 0};
  return {kAxSuccess, static_cast<desktop::WindowId>(*client)};
}

desktop::ObserverCreate AtspiAccessibility::create_observer(desktop::Pid) {
  return {desktop::kAxNotImplemented, {}};
}

desktop::AxError AtspiAccessibility::add_notification(const desktop::ObserverHandle&,
                                                      const ElementHandle&, std::string_view) {
  return desktop::kAxNotImplemented;
}

std::uint64_t AtspiAccessibility::notifications_received(const desktop::ObserverHandle&) {
  return 0;
}

}  // namespace ombrix::linux_desktop
