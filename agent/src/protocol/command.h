#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix {

// An element of a screen state, named by its number and the state's snapshot number.
struct ElementTarget {
  std::int64_t element = 0;
  std::int64_t snapshot = 0;

  bool operator==(const ElementTarget&) const = default;
};

// A place in global screen points.
struct PointTarget {
  double x = 0.0;
  double y = 0.0;

  bool operator==(const PointTarget&) const = default;
};

// A place in pixels of the screenshot of the state numbered `screenshot`, which the agent
// converts to global screen points through that screenshot's display.
struct PixelTarget {
  double x = 0.0;
  double y = 0.0;
  std::int64_t screenshot = 0;

  bool operator==(const PixelTarget&) const = default;
};

// Where a click or scroll lands.
using Target = std::variant<ElementTarget, PointTarget, PixelTarget>;

// The "background" member: deliver to a window without bringing it forward.
struct WindowTarget {
  std::int32_t pid = 0;
  std::uint32_t window_id = 0;

  bool operator==(const WindowTarget&) const = default;
};

enum class Button { kLeft, kRight };

// The wire name of each Button, by value.
inline constexpr std::array<std::string_view, 2> kButtonNames = {"left", "right"};

struct ConfigureCommand {
  std::vector<std::string> password_managers;

  bool operator==(const ConfigureCommand&) const = default;
};

struct PermissionsCommand {
  bool operator==(const PermissionsCommand&) const = default;
};

struct StateCommand {
  bool screenshot = true;
  bool elements = true;
  double max_edge = 1280.0;
  double quality = 0.7;
  std::uint64_t max_elements = 300;
  std::optional<std::uint32_t> display;
  std::optional<std::uint32_t> window;
  // Element outlines and numbers drawn on the screenshot.
  bool marks = false;

  bool operator==(const StateCommand&) const = default;
};

struct AppsCommand {
  bool operator==(const AppsCommand&) const = default;
};

struct ClickCommand {
  Target target;
  Button button = Button::kLeft;
  std::uint8_t count = 1;
  std::optional<WindowTarget> background;

  bool operator==(const ClickCommand&) const = default;
};

struct DragCommand {
  double from_x = 0.0;
  double from_y = 0.0;
  double to_x = 0.0;
  double to_y = 0.0;
  std::optional<WindowTarget> background;
  // Both ends are pixels of the screenshot of the state with this snapshot number.
  std::optional<std::int64_t> screenshot;

  bool operator==(const DragCommand&) const = default;
};

struct ScrollCommand {
  Target target;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::optional<WindowTarget> background;

  bool operator==(const ScrollCommand&) const = default;
};

struct TypeCommand {
  std::string text;
  std::optional<WindowTarget> background;

  bool operator==(const TypeCommand&) const = default;
};

struct KeyCommand {
  std::string key;
  std::vector<std::string> modifiers;
  std::optional<WindowTarget> background;

  bool operator==(const KeyCommand&) const = default;
};

struct PressCommand {
  std::int64_t element = 0;
  std::int64_t snapshot = 0;

  bool operator==(const PressCommand&) const = default;
};

struct SetValueCommand {
  std::int64_t element = 0;
  std::int64_t snapshot = 0;
  std::string value;

  bool operator==(const SetValueCommand&) const = default;
};

struct OpenCommand {
  std::optional<std::string> name;
  std::optional<std::string> bundle_id;
  std::optional<std::string> url;

  bool operator==(const OpenCommand&) const = default;
};

struct ActivateCommand {
  std::optional<std::string> name;
  std::optional<std::string> bundle_id;

  bool operator==(const ActivateCommand&) const = default;
};

// What `wait` waits for: any difference from the snapshot, or a screen that has stopped changing.
enum class WaitFor { kChange, kStable };

// The wire name of each WaitFor, by value.
inline constexpr std::array<std::string_view, 2> kWaitForNames = {"change", "stable"};

// The longest `timeoutMs` and `stableMs` of a wait.
inline constexpr std::uint64_t kMaxWaitMs = 30'000;

struct WaitCommand {
  std::uint64_t timeout_ms = 2000;
  WaitFor until = WaitFor::kChange;
  std::uint64_t stable_ms = 300;
  std::optional<std::int64_t> snapshot;

  bool operator==(const WaitCommand&) const = default;
};

enum class WindowAction { kMove, kResize, kMinimize, kRestore, kClose, kRaise };

// What a window operation does, by its wire name.
inline constexpr std::array<std::string_view, 6> kWindowActionNames = {
    "move", "resize", "minimize", "restore", "close", "raise",
};

struct WindowCommand {
  std::uint32_t window = 0;
  WindowAction action = WindowAction::kMove;
  // The new origin (move) or size (resize) in global screen points.
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> width;
  std::optional<double> height;

  bool operator==(const WindowCommand&) const = default;
};

struct MenuCommand {
  // Titles from the menu bar down to the item to press; absent: list the menu bar.
  std::optional<std::vector<std::string>> path;

  bool operator==(const MenuCommand&) const = default;
};

struct ClipboardCommand {
  // The text to put on the clipboard; absent: read it.
  std::optional<std::string> text;

  bool operator==(const ClipboardCommand&) const = default;
};

struct VersionCommand {
  bool operator==(const VersionCommand&) const = default;
};

// A decoded request; the alternatives follow the order of kCommandNames.
using Command =
    std::variant<ConfigureCommand, PermissionsCommand, StateCommand, AppsCommand, ClickCommand,
                 DragCommand, ScrollCommand, TypeCommand, KeyCommand, PressCommand, SetValueCommand,
                 OpenCommand, ActivateCommand, WaitCommand, WindowCommand, MenuCommand,
                 ClipboardCommand, VersionCommand>;

// The wire name of each Command alternative, by index.
inline constexpr std::array<std::string_view, std::variant_size_v<Command>> kCommandNames = {
    "configure", "permissions", "state",  "apps",  "click",     "drag",
    "scroll",    "type",        "key",    "press", "setValue",  "open",
    "activate",  "wait",        "window", "menu",  "clipboard", "version",
};

// The Command alternative named exactly (byte for byte, case-sensitive) by `name`.
std::optional<std::size_t> command_index(std::string_view name);

std::string_view command_name(const Command& command);

}  // namespace ombrix
