#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"

namespace ombrix {

// An element of a screen state, named by its number and the state's snapshot number.
struct ElementTarget {
  std::int64_t element = 0;
  std::int64_t snapshot = 0;

  bool operator==(const ElementTarget&) const = default;
};

// A rectangle in global screen points.
struct RegionRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool operator==(const RegionRect&) const = default;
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

enum class Button { kLeft, kRight, kMiddle };

// The wire name of each Button, by value.
inline constexpr std::array<std::string_view, 3> kButtonNames = {"left", "right", "middle"};

struct ConfigureCommand {
  // Replaces the set, except when empty beside a give_way (a request that only turns give-way on
  // must not empty it).
  std::vector<std::string> password_managers;
  std::optional<bool> give_way;

  bool operator==(const ConfigureCommand&) const = default;
};

struct PermissionsCommand {
  bool operator==(const PermissionsCommand&) const = default;
};

// The JPEG quality and longest side a state's screenshot is taken at.
struct ScreenshotSettings {
  double quality = 0.0;
  double max_edge = 0.0;

  bool operator==(const ScreenshotSettings&) const = default;
};

// Asked by a state once its result is whole, by a caller that limits a result's size (ombrix-mcp):
// given the result and the settings its screenshot was taken at, nothing when the result will do,
// else the settings to take the screenshot at instead. No member of the request: never decoded,
// and no part of a command's equality.
struct ScreenshotRetake {
  std::function<std::optional<ScreenshotSettings>(const json::Object& result,
                                                  const ScreenshotSettings& taken)>
      next;

  bool operator==(const ScreenshotRetake&) const { return true; }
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
  // Only this rectangle of the display, in global screen points, up to its native pixels.
  std::optional<RegionRect> region;
  ScreenshotRetake retake;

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
  // Modifier keys held during the action, by the names `key` takes.
  std::vector<std::string> modifiers;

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
  // Modifier keys held during the action, by the names `key` takes.
  std::vector<std::string> modifiers;

  bool operator==(const DragCommand&) const = default;
};

struct ScrollCommand {
  Target target;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::optional<WindowTarget> background;
  // Modifier keys held during the action, by the names `key` takes.
  std::vector<std::string> modifiers;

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

// Which elements `find` lists and `wait` looks for: those whose label, value or description
// contains `text` in any letter case, and whose role is `role`; absent members match all.
struct ElementQuery {
  std::optional<std::string> text;
  std::optional<std::string> role;

  bool operator==(const ElementQuery&) const = default;
};

struct FindCommand {
  ElementQuery query;
  std::uint64_t max_elements = 300;

  bool operator==(const FindCommand&) const = default;
};

// What `wait` waits for: any difference from the snapshot, a screen that has stopped changing,
// or an element matching the query appearing or disappearing.
enum class WaitFor { kChange, kStable, kAppear, kDisappear };

// The wire name of each WaitFor, by value.
inline constexpr std::array<std::string_view, 4> kWaitForNames = {"change", "stable", "appear",
                                                                  "disappear"};

// The longest `timeoutMs` and `stableMs` of a wait.
inline constexpr std::uint64_t kMaxWaitMs = 30'000;

struct WaitCommand {
  std::uint64_t timeout_ms = 2000;
  WaitFor until = WaitFor::kChange;
  std::uint64_t stable_ms = 300;
  std::optional<std::int64_t> snapshot;
  // For kAppear and kDisappear.
  ElementQuery query;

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

// `menuExtras`: every application's status items at the right of the menu bar.
struct MenuExtrasCommand {
  // The extra's title (or description), then titles down its menu to the item to press;
  // absent: list the extras.
  std::optional<std::vector<std::string>> path;
  // Chooses among extras of the same name: only this application's.
  std::optional<std::string> bundle_id;

  bool operator==(const MenuExtrasCommand&) const = default;
};

struct ClipboardCommand {
  // The text to put on the clipboard; absent: read it.
  std::optional<std::string> text;

  bool operator==(const ClipboardCommand&) const = default;
};

// A pointer move without a click (hover).
struct MoveCommand {
  Target target;

  bool operator==(const MoveCommand&) const = default;
};

// What an application command does to a running application.
enum class AppAction { kQuit, kHide, kUnhide };

// `quit`, `hide`, `unhide`: a running application by name or bundle identifier, as `activate`.
template <AppAction action>
struct AppActionCommand {
  std::optional<std::string> name;
  std::optional<std::string> bundle_id;

  bool operator==(const AppActionCommand&) const = default;
};
using QuitCommand = AppActionCommand<AppAction::kQuit>;
using HideCommand = AppActionCommand<AppAction::kHide>;
using UnhideCommand = AppActionCommand<AppAction::kUnhide>;

struct VersionCommand {
  bool operator==(const VersionCommand&) const = default;
};

// A decoded request; the alternatives follow the order of kCommandNames.
using Command =
    std::variant<ConfigureCommand, PermissionsCommand, StateCommand, AppsCommand, ClickCommand,
                 DragCommand, ScrollCommand, TypeCommand, KeyCommand, PressCommand, SetValueCommand,
                 OpenCommand, ActivateCommand, WaitCommand, WindowCommand, MenuCommand,
                 ClipboardCommand, VersionCommand, FindCommand, MoveCommand, QuitCommand,
                 HideCommand, UnhideCommand, MenuExtrasCommand>;

// The wire name of each Command alternative, by index.
inline constexpr std::array<std::string_view, std::variant_size_v<Command>> kCommandNames = {
    "configure", "permissions", "state",    "apps", "click",    "drag", "scroll", "type",
    "key",       "press",       "setValue", "open", "activate", "wait", "window", "menu",
    "clipboard", "version",     "find",     "move", "quit",     "hide", "unhide", "menuExtras",
};

// The Command alternative named exactly (byte for byte, case-sensitive) by `name`.
std::optional<std::size_t> command_index(std::string_view name);

std::string_view command_name(const Command& command);

}  // namespace ombrix
