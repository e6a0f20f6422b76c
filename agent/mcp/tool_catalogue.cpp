#include "mcp/tool_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop/input/key_codes.h"
#include "json/writer.h"
#include "mcp/member_words.h"
#include "protocol/command.h"
#include "protocol/command_members.h"

namespace ombrix::mcp {
namespace {

constexpr std::string_view kPointMeaning =
    "global screen points: origin at the top-left corner of the main display, y grows "
    "downwards, other displays lie beside it (possibly at negative coordinates)";

std::string_view json_type(MemberKind kind) {
  switch (kind) {
    case MemberKind::kBoolean:
      return "boolean";
    case MemberKind::kNumber:
      return "number";
    case MemberKind::kI64:
    case MemberKind::kI32:
    case MemberKind::kU32:
    case MemberKind::kU8:
    case MemberKind::kCount:
      return "integer";
    case MemberKind::kString:
    case MemberKind::kChoice:
      return "string";
    case MemberKind::kStrings:
      return "array";
    case MemberKind::kWindowTarget:
    case MemberKind::kRegion:
      return "object";
  }
  return "string";  // not reached: every kind is handled above
}

json::Object typed(std::string_view type, std::string description) {
  json::Object schema;
  schema.set("type", type);
  schema.set("description", std::move(description));
  return schema;
}

// The object form of `background`; the array form the agent also takes is left unsaid.
json::Object window_target_schema(std::string description) {
  json::Object properties;
  properties.set("pid", typed("integer", "Process identifier of the window's app"));
  properties.set("windowId", typed("integer", "Window number (`id` in windows)"));
  json::Object schema = typed("object", std::move(description));
  schema.set("properties", std::move(properties));
  schema.set("required", json::Array{"pid", "windowId"});
  return schema;
}

json::Object region_schema(std::string description) {
  json::Object properties;
  properties.set("x", typed("number", "Left edge"));
  properties.set("y", typed("number", "Top edge"));
  properties.set("width", typed("number", "Width, more than 0"));
  properties.set("height", typed("number", "Height, more than 0"));
  json::Object schema = typed("object", std::move(description));
  schema.set("properties", std::move(properties));
  schema.set("required", json::Array{"x", "y", "width", "height"});
  return schema;
}

// Whole bounds are written as integers, as an integer schema's reader expects them.
json::Value bound_value(double bound) {
  if (bound == std::trunc(bound)) return static_cast<std::int64_t>(bound);
  return bound;
}

// Only keywords every provider's function declarations take: no `default`, `exclusiveMinimum`,
// `minLength` or `additionalProperties`; what they would have said is in the description.
json::Object member_schema(const MemberDescription& member, const Argument& argument) {
  const MemberRange range = member_range(member);
  std::string description = argument.description;
  std::string facts = member_facts(member, argument.default_value);
  if (!facts.empty()) {
    facts[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(facts[0])));
    description += ". " + facts + ".";
  }
  if (member.kind == MemberKind::kWindowTarget) return window_target_schema(description);
  if (member.kind == MemberKind::kRegion) return region_schema(description);
  json::Object schema = typed(json_type(member.kind), std::move(description));
  if (range.minimum) schema.set("minimum", bound_value(*range.minimum));
  if (range.maximum) schema.set("maximum", bound_value(*range.maximum));
  if (!member.choices.empty()) {
    schema.set("enum", json::Array(member.choices.begin(), member.choices.end()));
  }
  if (member.kind == MemberKind::kStrings) {
    json::Object items;
    items.set("type", "string");
    if (!argument.item_choices.empty()) {
      items.set("enum", json::Array(argument.item_choices.begin(), argument.item_choices.end()));
    }
    schema.set("items", std::move(items));
  }
  return schema;
}

const Argument* argument_named(const Tool& tool, std::string_view member) {
  for (const Argument& argument : tool.arguments) {
    if (argument.member == member) return &argument;
  }
  return nullptr;
}

// A tool without arguments has no `properties` at all: Gemini refuses an empty one.
json::Object input_schema(const Tool& tool) {
  json::Object properties;
  json::Array required;
  for (const MemberDescription& member : command_members(*command_index(tool.command))) {
    const Argument* argument = argument_named(tool, member.name);
    if (argument == nullptr) continue;
    properties.set(std::string(member.name), member_schema(member, *argument));
    const bool place = member.place != PlaceForm::kNone;
    if ((member.required && !place) || argument->required) required.emplace_back(member.name);
  }
  json::Object schema;
  schema.set("type", "object");
  if (!properties.empty()) schema.set("properties", std::move(properties));
  if (!required.empty()) schema.set("required", std::move(required));
  return schema;
}

// The screenshot a model was shown has its own pixels, fewer than the display's points on a
// large display: it may point in them and let the server convert.
Argument screenshot_space() {
  return {"screenshot",
          "The `snapshot` number of the latest state: x and y are then pixels of that state's "
          "screenshot (as you see them in the picture) instead of screen points, converted by "
          "the server"};
}

Argument background() {
  return {"background", "Deliver to this window without bringing it forward or moving the pointer"};
}

std::vector<Argument> element_reference() {
  return {{"element", "Element number from the latest state result"},
          {"snapshot", "The `snapshot` number of that state result"}};
}

std::vector<Argument> place(std::string_view points) {
  std::vector<Argument> members = element_reference();
  members.push_back({"x", "Horizontal position in " + std::string(points)});
  members.push_back({"y", "Vertical position in global screen points"});
  return members;
}

std::vector<Argument> plus(std::vector<Argument> members, std::vector<Argument> more) {
  for (auto& member : more) members.push_back(std::move(member));
  return members;
}

std::string key_names() {
  std::string names;
  for (const desktop::KeyCodeEntry& entry : desktop::KEY_CODES) {
    if (entry.name.size() == 1) continue;  // letters, digits and punctuation go without saying
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

// Modifier names are exact, unlike key names, so a schema can list them.
std::vector<std::string> modifier_names() {
  std::vector<std::string> names;
  for (const desktop::ModifierFlagEntry& entry : desktop::MODIFIER_FLAGS) {
    names.emplace_back(entry.name);
  }
  return names;
}

Argument pointer_modifiers() {
  return {"modifiers",
          "Modifier keys held during the action (command-click, shift-click, option-drag), by "
          "the names the key tool takes",
          false, std::nullopt, modifier_names()};
}

// The members of an element query, shared by find and wait.
std::vector<Argument> query_members() {
  return {{"text", "Text the element's label, value or description contains, in any letter case"},
          {"role",
           "The element's role as state lists it (Button, TextField, CheckBox, Link, MenuItem, "
           "StaticText, ...), in any letter case"}};
}

std::vector<Argument> app_target() {
  return {{"name", "App name, any letter case"}, {"bundleId", "Bundle identifier"}};
}

constexpr Hints kReads{true, false, true, true};
// Reads of the server's own settings, which reach nothing beyond it.
constexpr Hints kOwnReads{true, false, true, false};

constexpr Hints acts(bool destructive, bool idempotent, bool open_world = true) {
  return {false, destructive, idempotent, open_world};
}

std::vector<Tool> make_tools() {
  const std::string points(kPointMeaning);
  std::vector<Tool> list;
  list.push_back(Tool{
      "state",
      "state",
      "Read the screen",
      "Look at the screen: a JPEG screenshot of one display, the displays, the on-screen "
      "windows, the frontmost app, the permissions, and the numbered accessibility elements "
      "of the frontmost app with their frames. Call it before acting and again after the "
      "screen changes: element numbers are valid only with the `snapshot` number of the "
      "latest state. Frames and positions are in " +
          points +
          "; a screenshot pixel maps to the reported display's bounds scaled by the display "
          "width over the screenshot width. click, scroll and drag take screenshot pixels as they "
          "are when given `screenshot` (this state's `snapshot` number): the server converts.",
      kReads,
      {
          {"screenshot", "Include the screenshot"},
          {"elements", "Include the frontmost app's elements"},
          {"maxEdge",
           "Longest side of the screenshot in pixels (never more than the display's own "
           "pixels)"},
          {"quality", "JPEG quality"},
          {"maxElements", "At most this many elements"},
          {"display",
           "Report on this display (`id` in displays) instead of the one holding the "
           "frontmost app's window"},
          {"window", "Report on the display of this window (`id` in windows)"},
          {"marks",
           "Draw each listed element's frame and number on the screenshot, in a small "
           "magenta label at a corner of the frame",
           false, true},
          {"region",
           "Look closer: only this rectangle, in " + points +
               ", at up to the display's own resolution, to read small text; elements and marks "
               "are those within it, and the answer's `region` is the part captured (a "
               "screenshot pixel maps to it scaled by its width over the screenshot's)"},
      },
  });
  list.push_back(Tool{
      "find",
      "find",
      "Find elements by words or role",
      "Find the frontmost app's elements whose label, value or description contains `text` "
      "(any letter case) and/or whose role is `role`, read afresh: far fewer tokens than a full "
      "state when you know what you are looking for. Answers the matching elements numbered "
      "from 1 with their frames and a new `snapshot`; every element tool takes these numbers "
      "(they replace the latest state's).",
      kReads,
      plus(query_members(), {{"maxElements", "At most this many matches"}}),
  });
  list.push_back(Tool{
      "click",
      "click",
      "Click",
      "Click at a point or on an element. Give either `x` and `y` in " + points +
          ", or `element` and `snapshot` from the latest state (the click lands in "
          "the centre of the element's current frame). With `screenshot`, `x` and `y` are "
          "pixels of the latest state's screenshot. Answers the point clicked, in screen "
          "points.",
      acts(true, false),
      plus(place(points), {{"button", "Mouse button"},
                           {"count",
                            "Clicks in a row: 1, 2 for a double click, 3 (0 counts as 1, above 3 "
                            "as 3)"},
                           screenshot_space(),
                           background(),
                           pointer_modifiers()}),
  });
  list.push_back(Tool{
      "move",
      "move",
      "Move the pointer (hover)",
      "Move the pointer to a point or onto an element without clicking, to show a tooltip or "
      "open a hover menu. Give either `x` and `y` in " +
          points +
          ", or `element` and `snapshot` from the latest state. Answers the point reached.",
      acts(false, true),
      plus(place(points), {screenshot_space()}),
  });
  list.push_back(Tool{
      "drag",
      "drag",
      "Drag",
      "Press the left button at (`fromX`, `fromY`), move to (`toX`, `toY`) and release; all "
      "in " +
          points + ", or with `screenshot` all in pixels of the latest state's screenshot.",
      acts(true, false),
      {{"fromX", "Start, horizontal"},
       {"fromY", "Start, vertical"},
       {"toX", "End, horizontal"},
       {"toY", "End, vertical"},
       {"screenshot",
        "The `snapshot` number of the latest state: all four are then pixels of that state's "
        "screenshot instead of screen points, converted by the server"},
       background(),
       pointer_modifiers()},
  });
  list.push_back(Tool{
      "scroll",
      "scroll",
      "Scroll",
      "Scroll at a point or over an element, by lines. Give either `x` and `y` "
      "in " +
          points +
          ", or `element` and `snapshot` from the latest state. With `screenshot`, `x` and `y` "
          "are pixels of the latest state's screenshot.",
      acts(false, false),
      plus(place(points), {{"dx", "Lines to scroll horizontally"},
                           {"dy", "Lines to scroll vertically"},
                           screenshot_space(),
                           background(),
                           pointer_modifiers()}),
  });
  list.push_back(Tool{
      "type",
      "type",
      "Type text",
      "Type text into whatever has the keyboard focus (click a field first). "
      "Line breaks are typed as Return. Answers how many characters were typed; when not all "
      "could be delivered, typing stops and the error says how many arrived.",
      acts(true, false),
      {{"text", "The text to type, not empty"}, background()},
  });
  list.push_back(Tool{
      "key",
      "key",
      "Press a key",
      "Press and release one key, optionally with modifiers held (for example "
      "key `s` with modifiers [\"command\"] to save).",
      acts(true, false),
      {{"key", "A letter, digit or punctuation character, or one of: " + key_names()},
       {"modifiers", "Modifier keys held during the press", false, std::nullopt, modifier_names()},
       background()},
  });
  list.push_back(Tool{
      "press",
      "press",
      "Press an element",
      "Perform the press action of an element of the latest state (a button, "
      "checkbox, link) without moving the pointer.",
      acts(true, false),
      element_reference(),
  });
  list.push_back(Tool{
      "setValue",
      "setValue",
      "Set an element's value",
      "Set the value of an element of the latest state, such as a text field's "
      "text, directly through accessibility.",
      acts(true, true),
      plus(element_reference(), {{"value", "The new value"}}),
  });
  list.push_back(Tool{
      "apps",
      "apps",
      "List apps",
      "List the running apps that have a user interface: name, bundle "
      "identifier, process identifier, whether active or hidden, and whether it "
      "is a password manager.",
      kReads,
  });
  list.push_back(Tool{
      "open",
      "open",
      "Open a link or an app",
      "Open an http or https link in the default browser, or launch an installed "
      "app by bundle identifier or by name. Give one of `url`, `bundleId`, "
      "`name`; the first present in that order is used.",
      acts(false, false),
      {{"url", "An http or https link"},
       {"bundleId", "Bundle identifier of an installed app"},
       {"name", "Name of an installed app, any letter case"}},
  });
  list.push_back(Tool{
      "activate",
      "activate",
      "Bring an app to the front",
      "Unhide a running app and bring its windows to the front. Give `name` or "
      "`bundleId`.",
      acts(false, true),
      app_target(),
  });
  list.push_back(Tool{
      "quit",
      "quit",
      "Quit an app",
      "Ask a running app to quit, as its own Quit command does (never forced). Answers `quit` "
      "true once it has gone; false while it still runs after 2 seconds, with `asking` true "
      "when it shows a sheet or dialog (such as unsaved changes) for the person to answer. Give "
      "`name` or `bundleId`.",
      acts(true, true),
      app_target(),
  });
  list.push_back(Tool{
      "hide",
      "hide",
      "Hide an app",
      "Hide a running app's windows, as its Hide command does. Give `name` or `bundleId`.",
      acts(false, true),
      app_target(),
  });
  list.push_back(Tool{
      "unhide",
      "unhide",
      "Unhide an app",
      "Show a hidden app's windows again without bringing it to the front (activate does "
      "both). Give `name` or `bundleId`.",
      acts(false, true),
      app_target(),
  });
  list.push_back(Tool{
      "window",
      "window",
      "Move, resize or close a window",
      "Move, resize, minimize, restore, raise or close a window by its number (`id` in the "
      "state's windows; a minimized window keeps its number). `move` needs `x` and `y`, "
      "`resize` needs `width` and `height`, in " +
          points +
          ". Answers the window's bounds as read back afterwards: a window that keeps to its own "
          "size limits answers the size it took.",
      acts(true, true),
      {{"window", "Window number (`id` in windows)"},
       {"action", "What to do"},
       {"x", "New left edge (move)"},
       {"y", "New top edge (move)"},
       {"width", "New width (resize)"},
       {"height", "New height (resize)"}},
  });
  list.push_back(Tool{
      "menu",
      "menu",
      "List the menu bar",
      "List the frontmost app's menu bar as a tree of titles, each with whether "
      "it is enabled or checked and its keyboard shortcut. Use chooseMenuItem to "
      "choose one.",
      kReads,
      {},
      {"path"},
  });
  list.push_back(Tool{
      "chooseMenuItem",
      "menu",
      "Choose a menu item",
      "Open the frontmost app's menus along `path` and choose its last item (a "
      "disabled item is refused).",
      acts(true, false),
      {{"path",
        "Menu titles from the menu bar down to the item, for example [\"File\", "
        "\"Save As…\"]; any letter case",
        true}},
  });
  list.push_back(Tool{
      "menuExtras",
      "menuExtras",
      "List the menu-bar extras",
      "List the status items at the right of the Mac's menu bar (Wi-Fi, clock, apps' own icons), "
      "each with the app it belongs to, its title and/or description, whether it is enabled and "
      "its frame in " +
          points +
          ". A password manager's are never listed. Use pressMenuExtra to press one. Desktops "
          "without such items answer an error saying so.",
      kReads,
      {},
      {"path", "bundleId"},
  });
  list.push_back(Tool{
      "pressMenuExtra",
      "menuExtras",
      "Press a menu-bar extra",
      "Press a status item from menuExtras, named by its title (or its description when it has "
      "none), and then choose an item in its menu along the rest of `path`, as chooseMenuItem "
      "does. Refused for a password manager's.",
      acts(true, false),
      {{"path",
        "The extra's title or description, then menu titles down to the item, for example "
        "[\"Wi-Fi\", \"Wi-Fi Settings…\"]; any letter case",
        true},
       {"bundleId", "Bundle identifier of the extra's app, when several extras have that name"}},
  });
  list.push_back(Tool{
      "clipboard",
      "clipboard",
      "Read the clipboard",
      "Read the text on the clipboard (refused while a password manager is in "
      "front, or when a password manager marked the item as concealed).",
      kReads,
      {},
      {"text"},
  });
  list.push_back(Tool{
      "setClipboard",
      "clipboard",
      "Write the clipboard",
      "Put text on the clipboard, replacing what was there.",
      acts(true, true, false),
      {{"text", "The text to put on the clipboard", true}},
  });
  list.push_back(Tool{
      "permissions",
      "permissions",
      "Check permissions",
      "Whether the accessibility and screen-recording permissions are granted "
      "and whether the screen is locked, and the password managers this server "
      "never looks into or operates.",
      kOwnReads,
  });
  list.push_back(Tool{
      "wait",
      "wait",
      "Wait for the screen",
      "Wait until the screen reacts instead of calling state again and again: the frontmost "
      "app, its window or its elements (role, label, value, frame, enabled, focused) differ "
      "from the latest state's (`for` \"change\"), or have stopped changing for `stableMs` "
      "(`for` \"stable\"), or until an element with `text` and/or `role` (as find takes them) "
      "is on screen (`for` \"appear\") or none is (`for` \"disappear\"). Answers "
      "{\"changed\"}, {\"appeared\"} or {\"disappeared\"} with \"elapsedMs\"; a timeout is not "
      "an error. Takes no new snapshot: call state or find afterwards to see the new screen.",
      kReads,
      plus({{"timeoutMs", "Give up after this many milliseconds"},
            {"for", "What to wait for"},
            {"stableMs", "For \"stable\": how long nothing may change, in milliseconds"},
            {"snapshot",
             "The `snapshot` number of the latest state result (checked "
             "when given)"}},
           query_members()),
  });
  for (Tool& tool : list) tool.input_schema = input_schema(tool);
  return list;
}

}  // namespace

std::span<const Tool> tools() {
  static const std::vector<Tool> list = make_tools();
  return list;
}

const Tool* find_tool(std::string_view name) {
  const std::span<const Tool> list = tools();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Tool& tool) { return tool.name == name; });
  return found == list.end() ? nullptr : &*found;
}

json::Value tool_json(const Tool& tool) {
  json::Object annotations;
  annotations.set("title", tool.title);
  annotations.set("readOnlyHint", tool.hints.read_only);
  annotations.set("destructiveHint", tool.hints.destructive);
  annotations.set("idempotentHint", tool.hints.idempotent);
  annotations.set("openWorldHint", tool.hints.open_world);
  json::Object entry;
  entry.set("name", tool.name);
  entry.set("title", tool.title);
  entry.set("description", tool.description);
  entry.set("inputSchema", tool.input_schema);
  entry.set("annotations", std::move(annotations));
  return entry;
}

}  // namespace ombrix::mcp
