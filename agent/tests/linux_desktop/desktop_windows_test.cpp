// The window command on a real X11 desktop: a GTK window moved, resized, minimized, restored,
// raised and closed through the window manager, each result checked against what the X server
// says of the window, and a password manager's window left alone.

// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "desktop_harness.h"
#include "json/writer.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Each test starts real programs with LaunchedApp, sends JSON commands to a DesktopAgent and
// compares the replies with a second source: XServer, which asks the X server over a connection of
// its own, or xprop for the active window. Window ids come from the agent's state, so a test first
// waits for its window to be listed and then uses that id both in requests and in XServer queries.
// XServer must report connected before anything else is asked of it. The later tests cover a
// monitor that comes and goes, windows without a process id, and the refusal and masking of a
// password manager's window.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// A unique_ptr does not call its deleter on null, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// What the X server says of a client window: its frame (decorations included) and whether the
// window manager iconified it.
class XServer {
 public:
  // A window asked about after it closed is an error reply, not the end of the test.
  XServer() : display_(XOpenDisplay(nullptr)) {
    // Xlib's default handler ends the process on an error reply. The handler is set for the whole
    // process, not for this connection, and stays in place after this object is gone. With it, a
    // failed query simply returns zero or no data, which the methods below turn into an empty
    // result.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  bool connected() const { return display_ != nullptr; }

  // Empty when the server no longer knows the window. Otherwise the client area is widened by the
  // decorations: a client of 400x300 at (215, 170) with extents 5, 5, 30, 5 gives a frame of
  // 410x335 at (210, 140).
  std::optional<Rect> frame(Window client) {
    Window root = None;
    Window child = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    // XGetGeometry gives a position relative to the parent, which under a reparenting window
    // manager is the decoration window. XTranslateCoordinates therefore overwrites x and y with
    // the client's corner in root coordinates; it needs the root that the first call filled in, so
    // the order matters.
    if (!XGetGeometry(display_.get(), client, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display_.get(), client, root, 0, 0, &x, &y, &child)) {
      return std::nullopt;
    }
    // The property holds left, right, top and bottom, in that order. A window without it, or with
    // another number of values, counts as undecorated and its client area is its frame.
    const std::vector<long> extents = longs(client, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    const long left = extents.size() == 4 ? extents[0] : 0;
    const long right = extents.size() == 4 ? extents[1] : 0;
    const long top = extents.size() == 4 ? extents[2] : 0;
    const long bottom = extents.size() == 4 ? extents[3] : 0;
    return Rect{static_cast<double>(x - left), static_cast<double>(y - top),
                static_cast<double>(width + left + right),
                static_cast<double>(height + top + bottom)};
  }

  bool has_property(Window client, const char* property) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A length of zero fetches no contents: the type alone tells whether the property exists,
    // since the server answers None for one that is not set.
    XGetWindowProperty(display_.get(), client, XInternAtom(display_.get(), property, False), 0, 0,
                       False, AnyPropertyType, &actual, &format, &count, &after, &data);
    if (data) XFree(data);
    return actual != None;
  }

  // A RandR monitor of its own, without outputs, as `xrandr --setmonitor` makes one; the
  // server tells no client of it.
  void set_monitor(const char* name, int x, int y, int width, int height) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_.get(), 0);
    monitor->name = XInternAtom(display_.get(), name, False);
    monitor->x = x;
    monitor->y = y;
    monitor->width = width;
    monitor->height = height;
    // The physical size is in millimetres; a quarter of the pixels gives 80x50 for a 320x200
    // monitor.
    monitor->mwidth = width / 4;
    monitor->mheight = height / 4;
    XRRSetMonitor(display_.get(), DefaultRootWindow(display_.get()), monitor);
    XRRFreeMonitors(monitor);
    // Xlib buffers requests. Without the round trip the agent, on its own connection, could ask
    // for the monitors before the server has handled this one.
    XSync(display_.get(), False);
  }
  void delete_monitor(const char* name) {
    XRRDeleteMonitor(display_.get(), DefaultRootWindow(display_.get()),
                     XInternAtom(display_.get(), name, False));
    XSync(display_.get(), False);
  }

  bool iconified(Window client) {
    const Atom wm_state = XInternAtom(display_.get(), "WM_STATE", False);
    // WM_STATE is both the property's name and its type. Its first value is the state; a window
    // without the property counts as not iconified.
    const std::vector<long> state = longs(client, "WM_STATE", wm_state);
    return !state.empty() && state.front() == IconicState;
  }

 private:
  std::vector<long> longs(Window window, const char* property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads at most 16 values. A property of another type comes back with a count of zero, so the
    // caller sees an empty vector, the same as for one that is not set.
    if (XGetWindowProperty(display_.get(), window, XInternAtom(display_.get(), property, False), 0,
                           16, False, type, &actual, &format, &count, &after, &data) != Success ||
        data == nullptr) {
      return {};
    }
    // Xlib hands out format 32 data as an array of long, even where long has 64 bits, so it must
    // not be read as 32-bit integers. Any other format yields no values here.
    const auto* items = reinterpret_cast<const long*>(static_cast<void*>(data));
    std::vector<long> values(items, items + (format == 32 ? count : 0));
    XFree(data);
    return values;
  }

  std::unique_ptr<Display, DisplayCloser> display_;
};

Rect bounds_of(const json::Value& result) {
  const json::Value& bounds = member(result, "bounds");
  return {number(bounds, "x"), number(bounds, "y"), number(bounds, "width"),
          number(bounds, "height")};
}

// One pixel of difference is allowed on each value, so that rounding does not fail the test.
void expect_same(const Rect& a, const Rect& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1) << what;
  EXPECT_NEAR(a.y, b.y, 1) << what;
  EXPECT_NEAR(a.width, b.width, 1) << what;
  EXPECT_NEAR(a.height, b.height, 1) << what;
}

// `extra` is pasted in after the action, so it must be empty or begin with a comma: "move" with
// `,"x":210,"y":140` ends in `"action":"move","x":210,"y":140}`.
std::string window_request(Window window, std::string_view action, std::string_view extra = "") {
  return R"({"cmd":"window","window":)" + std::to_string(window) + R"(,"action":")" +
         std::string(action) + "\"" + std::string(extra) + "}";
}

// The window manager's active window as xprop, the system's own program, reports it.
std::optional<Window> active_window() {
  const std::optional<std::string> output = system_output({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
  // The search stops at the "#", and skipping two characters leaves "0x...", a prefix that stoul
  // accepts in base 16. Output without an id, or no output at all, gives an empty result.
  const auto at = output ? output->find("# 0x") : std::string::npos;
  if (at == std::string::npos) return std::nullopt;
  return static_cast<Window>(std::stoul(output->substr(at + 2), nullptr, 16));
}

// The window id of `app`'s window once it is listed.
std::optional<Window> window_id_of(DesktopAgent& agent, const LaunchedApp& app) {
  std::optional<Window> id;
  agent.state_when([&](const json::Value& state) {
    const json::Value* window = window_of(state, app.pid());
    // The id is copied out while the state is at hand. JSON numbers are read as double, which
    // holds an X window id exactly.
    if (window) id = static_cast<Window>(number(*window, "id"));
    return window != nullptr;
  });
  return id;
}

// The steps build on each other: the resize expects the x of 210 that the move left, and the close
// comes last because it ends the window that all the others use.
TEST(DesktopWindowsTest, EachActionIsCarriedOutByTheWindowManagerAndReadBackFromTheServer) {
  XServer server;
  ASSERT_TRUE(server.connected());
  DesktopAgent agent;
  LaunchedApp app({"yad", "--text=Windows", "--class=Mover", "--title=Mover",
                   "--geometry=400x300+50+60", "--button=Done:0"});
  const std::optional<Window> id = window_id_of(agent, app);
  ASSERT_TRUE(id) << "the window never came up";

  const json::Value moved = agent.result(window_request(*id, "move", R"(,"x":210,"y":140)"));
  EXPECT_NEAR(bounds_of(moved).x, 210, 1);
  EXPECT_NEAR(bounds_of(moved).y, 140, 1);
  // If the server knows no such window, the empty Rect stands in and the comparison fails on its
  // zeros, instead of the test reading an empty optional.
  expect_same(bounds_of(moved), server.frame(*id).value_or(Rect{}), "after the move");

  const json::Value resized =
      agent.result(window_request(*id, "resize", R"(,"width":520,"height":380)"));
  EXPECT_NEAR(bounds_of(resized).width, 520, 1);
  EXPECT_NEAR(bounds_of(resized).height, 380, 1);
  EXPECT_NEAR(bounds_of(resized).x, 210, 1) << "the window kept its place";
  expect_same(bounds_of(resized), server.frame(*id).value_or(Rect{}), "after the resize");

  const json::Value minimized = agent.result(window_request(*id, "minimize"));
  EXPECT_EQ(member(minimized, "minimized"), json::Value(true));
  EXPECT_TRUE(server.iconified(*id));
  const json::Value restored = agent.result(window_request(*id, "restore"));
  EXPECT_EQ(member(restored, "minimized"), json::Value(false));
  EXPECT_FALSE(server.iconified(*id));
  expect_same(bounds_of(restored), server.frame(*id).value_or(Rect{}), "after the restore");

  // Another window in front; raising brings this one back.
  LaunchedApp other({"yad", "--text=Other", "--class=Other", "--title=Other",
                     "--geometry=300x200+100+100", "--button=Done:0"});
  const std::optional<json::Value> other_in_front = agent.state_when(
      [&](const json::Value& state) { return frontmost_pid(state) == other.pid(); });
  ASSERT_TRUE(other_in_front);
  // This points into `other_in_front`, which must outlive its use.
  const json::Value* other_window = window_of(*other_in_front, other.pid());
  ASSERT_NE(other_window, nullptr);
  // Checks the agent's idea of the front against the window manager's, so that the raise below
  // starts from a window that really is behind.
  EXPECT_EQ(active_window(), static_cast<Window>(number(*other_window, "id")))
      << "the frontmost application is not the one whose window the window manager activated";
  agent.result(window_request(*id, "raise"));
  const json::Value front = agent.result(R"({"cmd":"state","screenshot":false})");
  // The first window listed is the frontmost one, so the raised window must now lead the list.
  EXPECT_EQ(number(member(front, "windows").as_array()[0], "id"), static_cast<double>(*id));

  const json::Value closed = agent.result(window_request(*id, "close"));
  EXPECT_EQ(member(closed, "closed"), json::Value(true));
  EXPECT_FALSE(server.frame(*id)) << "the window is still there";
}

// One long-lived agent sees the displays as each state finds them, each with its own bounds.
TEST(DesktopWindowsTest, AMonitorAddedOrRemovedBetweenStatesIsSeenByTheNext) {
  XServer server;
  ASSERT_TRUE(server.connected());
  DesktopAgent agent;
  // Asks the same agent afresh on every call, so a display list remembered from an earlier state
  // would show up as a wrong result.
  auto widths = [&] {
    std::vector<double> found;
    const json::Value state = agent.result(R"({"cmd":"state","screenshot":false})");
    for (const json::Value& display : member(state, "displays").as_array()) {
      found.push_back(number(display, "width"));
    }
    return found;
  };
  const std::vector<double> before = widths();
  ASSERT_EQ(before.size(), 1U);

  // Removes the monitor however the test ends, so it does not linger on the server for later
  // tests. Declared after `server`, it runs while the connection is still open. After the explicit
  // removal below it asks a second time, and an error reply to that is dropped by the handler
  // XServer installed.
  const std::unique_ptr<XServer, void (*)(XServer*)> added(
      &server, [](XServer* x) { x->delete_monitor("OMBRIX-TEST"); });
  server.set_monitor("OMBRIX-TEST", 0, 0, 320, 200);
  std::vector<double> with_monitor = widths();
  // Sorting makes the check independent of the order in which displays are listed. The expected
  // list puts 320 first, so the desktop's own display has to be wider than that.
  std::sort(with_monitor.begin(), with_monitor.end());
  EXPECT_EQ(with_monitor, (std::vector<double>{320, before.front()}));

  server.delete_monitor("OMBRIX-TEST");
  EXPECT_EQ(widths(), before);
}

// Tk names no process on its windows (_NET_WM_PID); the server knows which client made them.
TEST(DesktopWindowsTest, AWindowThatNamesNoProcessBelongsToTheProcessThatMadeIt) {
  XServer server;
  ASSERT_TRUE(server.connected());
  DesktopAgent agent;
  LaunchedApp tk({"wish", "-name", "tkvault"});
  std::optional<Window> id;
  // Waits for the window to be both listed and in front, since the checks below read the frontmost
  // name from this same state.
  std::optional<json::Value> listed = agent.state_when([&](const json::Value& state) {
    const json::Value* window = window_of(state, tk.pid());
    if (window) id = static_cast<Window>(number(*window, "id"));
    return window != nullptr && frontmost_pid(state) == tk.pid();
  });
  ASSERT_TRUE(listed) << "the Tk window is not listed as its process's, or not in front";
  // The premise of the test: if the window had this property, the process could be found without
  // asking the server who made it.
  ASSERT_FALSE(server.has_property(*id, "_NET_WM_PID")) << "Tk now names its process";
  EXPECT_EQ(text(*window_of(*listed, tk.pid()), "app"), "Tkvault") << "named by its WM_CLASS";
  EXPECT_EQ(text(member(*listed, "frontmost"), "name"), "Tkvault");

  // Tk has no accessibility tree; its window is still moved and closed through the window
  // manager.
  const json::Value moved = agent.result(window_request(*id, "move", R"(,"x":120,"y":90)"));
  expect_same(bounds_of(moved), server.frame(*id).value_or(Rect{}), "after the move");
  EXPECT_NEAR(bounds_of(moved).x, 120, 1);

  agent.result(R"({"cmd":"configure","passwordManagers":["Tkvault"]})");
  // The same kind of move succeeded just before, so the refusal comes from the new configuration
  // alone. The whole reply is needed here because the error is what is examined.
  const json::Value refused = agent.request(window_request(*id, "move", R"(,"x":10,"y":10)"));
  const json::Value* error = refused.as_object().find("error");
  ASSERT_NE(error, nullptr) << json::to_compact_string(refused);
  EXPECT_EQ(text(*error, "code"), "password_manager");
  const json::Value after = agent.result(R"({"cmd":"state","screenshot":false})");
  EXPECT_EQ(window_of(after, tk.pid()), nullptr) << "a password manager's window is listed";
}

// A password manager whose window names no process, behind an application in front: input over
// it is refused, and the screenshot paints over it.
TEST(DesktopWindowsTest, APasswordManagerWhoseWindowNamesNoProcessIsGuardedAndHidden) {
  DesktopAgent agent;
  LaunchedApp tk({"wish", "-name", "tkvault", "-geometry", "320x240+700+120"});
  ASSERT_TRUE(agent.state_when([&](const json::Value& state) {
    return frontmost_pid(state) == tk.pid();
  })) << "the Tk window never came up in front";
  // The form starts at x 40 and is 420 wide, well left of the Tk window at 700, so the Tk window
  // stays uncovered although it is not in front.
  LaunchedApp form({"yad", "--form", "--class=Front", "--title=Front", "--geometry=420x200+40+60",
                    "--field=Name", "--button=Done:0"});
  const std::optional<json::Value> both = agent.state_when([&](const json::Value& state) {
    return frontmost_pid(state) == form.pid() && window_of(state, tk.pid()) != nullptr;
  });
  ASSERT_TRUE(both) << "the form never came up in front of the Tk window";
  const json::Value bounds = member(*window_of(*both, tk.pid()), "bounds");
  // The middle of the window: with a frame of 320x240 at (700, 120) this is (860, 240).
  const double x = number(bounds, "x") + number(bounds, "width") / 2;
  const double y = number(bounds, "y") + number(bounds, "height") / 2;

  // Written in lower case, while the refusal below names "Tkvault": the match does not depend on
  // case.
  agent.result(R"({"cmd":"configure","passwordManagers":["tkvault"]})");
  const std::string at = R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y);
  for (const std::string& request :
       {R"({"cmd":"click",)" + at + "}", R"({"cmd":"scroll","dy":2,)" + at + "}"}) {
    const json::Value refused = agent.request(request);
    const json::Value* error = refused.as_object().find("error");
    ASSERT_NE(error, nullptr) << request << ": " << json::to_compact_string(refused);
    EXPECT_EQ(text(*error, "message"), "Tkvault is a password manager");
  }
  const json::Value state = agent.result(R"({"cmd":"state"})");
  const json::Value& display = member(state, "display");
  const auto image = decode_jpeg(*decode_base64(text(member(state, "screenshot"), "b64")));
  ASSERT_TRUE(image);
  // Bounds are in display units and the image may be smaller. An image 1280 wide of a display 1920
  // wide gives a scale of 2/3, and x 860 becomes pixel 573.
  const double scale = static_cast<double>(image->width) / number(display, "width");
  const auto pixel = [&](double value) { return static_cast<std::size_t>(value * scale); };
  // Averages the window's area, drawn in by 4 units on each side to keep clear of the edges, where
  // scaling and JPEG compression blend in what lies around it. The cover is a mid grey.
  EXPECT_TRUE(
      near(mean_colour(*image, pixel(number(bounds, "x") + 4), pixel(number(bounds, "y") + 4),
                       pixel(x + number(bounds, "width") / 2 - 4),
                       pixel(y + number(bounds, "height") / 2 - 4)),
           {128, 128, 128}, 3))
      << "the password manager's window shows";
}

}  // namespace
}  // namespace ombrix::test
