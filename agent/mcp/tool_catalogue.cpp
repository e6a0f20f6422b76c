#include "mcp/tool_catalogue.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "desktop/input/key_codes.h"

namespace ombrix::mcp {
namespace {

using Property = std::pair<std::string, json::Object>;

json::Object typed(std::string_view type, std::string description,
                   std::initializer_list<std::pair<std::string_view, json::Value>> extra = {}) {
  json::Object schema;
  schema.set("type", type);
  schema.set("description", std::move(description));
  for (const auto& [name, value] : extra) schema.set(std::string(name), value);
  return schema;
}

template <class Integer>
json::Object integer(std::string description,
                     std::initializer_list<std::pair<std::string_view, json::Value>> extra = {}) {
  json::Object schema = typed("integer", std::move(description), extra);
  // Bounds that a double cannot hold exactly are left to the agent's own decoding.
  if constexpr (sizeof(Integer) < sizeof(std::int64_t)) {
    schema.set("minimum", std::numeric_limits<Integer>::min());
    schema.set("maximum", std::numeric_limits<Integer>::max());
  } else if constexpr (std::is_unsigned_v<Integer>) {
    schema.set("minimum", 0);
  }
  return schema;
}

json::Object object_schema(std::vector<Property> properties,
                           std::initializer_list<std::string_view> required = {}) {
  json::Object members;
  for (auto& [name, schema] : properties) members.set(std::move(name), std::move(schema));
  json::Array names;
  for (std::string_view name : required) names.emplace_back(name);
  json::Object schema;
  schema.set("type", "object");
  schema.set("properties", std::move(members));
  if (!names.empty()) schema.set("required", std::move(names));
  schema.set("additionalProperties", false);
  return schema;
}

constexpr std::string_view kPointMeaning =
    "global screen points: origin at the top-left corner of the main display, y grows "
    "downwards, other displays lie beside it (possibly at negative coordinates)";

Property background() {
  return {"background",
          object_schema({{"pid", integer<std::int32_t>("Process identifier of the window's app")},
                         {"windowId", integer<std::uint32_t>("Window number (`id` in windows)")}},
                        {"pid", "windowId"})};
}

std::vector<Property> element_reference() {
  return {{"element", integer<std::int64_t>("Element number from the latest state result")},
          {"snapshot", integer<std::int64_t>("The `snapshot` number of that state result")}};
}

std::vector<Property> target_members() {
  std::vector<Property> members = element_reference();
  members.emplace_back("x",
                       typed("number", "Horizontal position in " + std::string(kPointMeaning)));
  members.emplace_back("y", typed("number", "Vertical position in global screen points"));
  return members;
}

std::vector<Property> plus(std::vector<Property> members, std::vector<Property> more) {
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
json::Object modifiers(std::string description = "Modifier keys held during the press") {
  json::Array names;
  for (const desktop::ModifierFlagEntry& entry : desktop::MODIFIER_FLAGS)
    names.emplace_back(entry.name);
  json::Object items;
  items.set("type", "string");
  items.set("enum", std::move(names));
  json::Object schema = typed("array", std::move(description), {{"default", json::Array{}}});
  schema.set("items", std::move(items));
  return schema;
}

Property pointer_modifiers() {
  return {"modifiers",
          modifiers("Modifier keys held during the action (command-click, shift-click, "
                    "option-drag), by the names the key tool takes")};
}

// The members of an element query, shared by find and wait.
std::vector<Property> query_members() {
  return {{"text", typed("string",
                         "Text the element's label, value or description contains, in any letter "
                         "case")},
          {"role", typed("string",
                         "The element's role as state lists it (Button, TextField, CheckBox, "
                         "Link, MenuItem, StaticText, ...), in any letter case")}};
}

json::Object app_target_schema() {
  return object_schema({{"name", typed("string", "App name, any letter case")},
                        {"bundleId", typed("string", "Bundle identifier")}});
}

std::vector<Tool> make_tools() {
  const std::string points(kPointMeaning);
  std::vector<Tool> list;
  list.push_back(Tool{
      "state", "Read the screen",
      "Look at the screen: a JPEG screenshot of one display, the displays, the on-screen "
      "windows, the frontmost app, the permissions, and the numbered accessibility elements of "
      "the frontmost app with their frames. Call it before acting and again after the screen "
      "changes: element numbers are valid only with the `snapshot` number of the latest state. "
      "Frames and positions are in " +
          points +
          "; a screenshot pixel maps to the reported "
          "display's bounds scaled by the display width over the screenshot width.",
      true,
      object_schema({
          {"screenshot", typed("boolean", "Include the screenshot", {{"default", true}})},
          {"elements",
           typed("boolean", "Include the frontmost app's elements", {{"default", true}})},
          {"maxEdge", typed("number",
                            "Longest side of the screenshot in pixels (never more than "
                            "the display's own pixels)",
                            {{"default", 1280.0}})},
          {"quality", typed("number", "JPEG quality from 0 to 1",
                            {{"default", 0.7}, {"minimum", 0.0}, {"maximum", 1.0}})},
          {"maxElements", integer<std::uint64_t>("At most this many elements", {{"default", 300}})},
          {"display", integer<std::uint32_t>("Report on this display (`id` in displays) instead "
                                             "of the one holding the frontmost app's window")},
          {"window", integer<std::uint32_t>("Report on the display of this window (`id` in "
                                            "windows)")},
          {"marks", typed("boolean",
                          "Draw each listed element's frame and number on the screenshot, in a "
                          "small magenta label at a corner of the frame (on by default here, "
                          "unlike the agent's own state command)",
                          {{"default", true}})},
          {"region",
           object_schema({{"x", typed("number", "Left edge")},
                          {"y", typed("number", "Top edge")},
                          {"width", typed("number", "Width", {{"exclusiveMinimum", 0}})},
                          {"height", typed("number", "Height", {{"exclusiveMinimum", 0}})}},
                         {"x", "y", "width", "height"})},
      })});
  {
    // Looking closer: a region is captured at up to the display's own pixels.
    json::Object& region =
        list.back().input_schema.find("properties")->as_object().find("region")->as_object();
    region.set("description",
               "Only this rectangle, in " + points +
                   ", at up to the display's own resolution, to read small text; elements and "
                   "marks are those within it, and the answer's `region` is the part captured "
                   "(a screenshot pixel maps to it scaled by its width over the screenshot's)");
  }
  list.push_back(Tool{
      "find", "Find elements by words or role",
      "Find the frontmost app's elements whose label, value or description contains `text` (any "
      "letter case) and/or whose role is `role`, read afresh: far fewer tokens than a full state "
      "when you know what you are looking for. Answers the matching elements numbered from 1 "
      "with their frames and a new `snapshot`; every element tool takes these numbers (they "
      "replace the latest state's).",
      true,
      object_schema(
          plus(query_members(), {{"maxElements", integer<std::uint64_t>("At most this many matches",
                                                                        {{"default", 300}})}}))});
  list.push_back(Tool{
      "click", "Click",
      "Click at a point or on an element. Give either `x` and `y` in " + points +
          ", or `element` and `snapshot` from the latest state (the click lands in the centre of "
          "the element's current frame). Answers the point clicked.",
      false,
      object_schema(plus(target_members(),
                         {{"button", typed("string", "Mouse button",
                                           {{"enum", json::Array{"left", "right", "middle"}},
                                            {"default", "left"}})},
                          {"count", integer<std::uint8_t>("Clicks in a row: 1, 2 for a double "
                                                          "click, 3 (0 counts as 1, above 3 as 3)",
                                                          {{"default", 1}})},
                          background(),
                          pointer_modifiers()}))});
  list.push_back(
      Tool{"move", "Move the pointer (hover)",
           "Move the pointer to a point or onto an element without clicking, to show a tooltip or "
           "open a hover menu. Give either `x` and `y` in " +
               points +
               ", or `element` and `snapshot` from the latest state. Answers the point reached.",
           false, object_schema(target_members())});
  list.push_back(Tool{
      "drag", "Drag",
      "Press the left button at (`fromX`, `fromY`), move to (`toX`, `toY`) and release; all in " +
          points + ".",
      false,
      object_schema({{"fromX", typed("number", "Start, horizontal")},
                     {"fromY", typed("number", "Start, vertical")},
                     {"toX", typed("number", "End, horizontal")},
                     {"toY", typed("number", "End, vertical")},
                     background(),
                     pointer_modifiers()},
                    {"fromX", "fromY", "toX", "toY"})});
  list.push_back(
      Tool{"scroll", "Scroll",
           "Scroll at a point or over an element, by lines. Give either `x` and `y` in " + points +
               ", or `element` and `snapshot` from the latest state.",
           false,
           object_schema(plus(
               target_members(),
               {{"dx", integer<std::int32_t>("Lines to scroll horizontally", {{"default", 0}})},
                {"dy", integer<std::int32_t>("Lines to scroll vertically", {{"default", 0}})},
                background(),
                pointer_modifiers()}))});
  list.push_back(
      Tool{"type", "Type text",
           "Type text into whatever has the keyboard focus (click a field first). Line breaks are "
           "typed as Return. Answers how many characters were typed.",
           false,
           object_schema(
               {{"text", typed("string", "The text to type", {{"minLength", 1}})}, background()},
               {"text"})});
  list.push_back(Tool{
      "key", "Press a key",
      "Press and release one key, optionally with modifiers held (for example key `s` with "
      "modifiers [\"command\"] to save).",
      false,
      object_schema(
          {{"key",
            typed("string", "A letter, digit or punctuation character, or one of: " + key_names())},
           {"modifiers", modifiers()},
           background()},
          {"key"})});
  list.push_back(Tool{"press", "Press an element",
                      "Perform the press action of an element of the latest state (a button, "
                      "checkbox, link) without moving the pointer.",
                      false, object_schema(element_reference(), {"element", "snapshot"})});
  list.push_back(
      Tool{"setValue", "Set an element's value",
           "Set the value of an element of the latest state, such as a text field's "
           "text, directly through accessibility.",
           false,
           object_schema(plus(element_reference(), {{"value", typed("string", "The new value")}}),
                         {"element", "snapshot", "value"})});
  list.push_back(Tool{"apps", "List apps",
                      "List the running apps that have a user interface: name, bundle "
                      "identifier, process identifier, whether active or hidden, and whether it "
                      "is a password manager.",
                      true, object_schema({})});
  list.push_back(Tool{
      "open", "Open a link or an app",
      "Open an http or https link in the default browser, or launch an installed app by bundle "
      "identifier or by name. Give one of `url`, `bundleId`, `name`; the first present in that "
      "order is used.",
      false,
      object_schema({{"url", typed("string", "An http or https link")},
                     {"bundleId", typed("string", "Bundle identifier of an installed app")},
                     {"name", typed("string", "Name of an installed app, any letter case")}})});
  list.push_back(Tool{"activate", "Bring an app to the front",
                      "Unhide a running app and bring its windows to the front. Give `name` or "
                      "`bundleId`.",
                      false, app_target_schema()});
  list.push_back(Tool{"quit", "Quit an app",
                      "Ask a running app to quit, as its own Quit command does (never forced). "
                      "Answers `quit` true once it has gone; false while it still runs after 2 "
                      "seconds, with `asking` true when it shows a sheet or dialog (such as "
                      "unsaved changes) for the person to answer. Give `name` or `bundleId`.",
                      false, app_target_schema()});
  list.push_back(Tool{"hide", "Hide an app",
                      "Hide a running app's windows, as its Hide command does. Give `name` or "
                      "`bundleId`.",
                      false, app_target_schema()});
  list.push_back(
      Tool{"unhide", "Unhide an app",
           "Show a hidden app's windows again without bringing it to the front (activate "
           "does both). Give `name` or `bundleId`.",
           false, app_target_schema()});
  list.push_back(Tool{
      "window", "Move, resize or close a window",
      "Move, resize, minimize, restore, raise or close a window by its number (`id` in the "
      "state's windows; a minimized window keeps its number). `move` needs `x` and `y`, "
      "`resize` needs `width` and `height`, in " +
          points +
          ". Answers the window's bounds as read back afterwards: a window that keeps to its own "
          "size limits answers the size it took.",
      false,
      object_schema({{"window", integer<std::uint32_t>("Window number (`id` in windows)")},
                     {"action", typed("string", "What to do",
                                      {{"enum", json::Array{"move", "resize", "minimize", "restore",
                                                            "close", "raise"}}})},
                     {"x", typed("number", "New left edge (move)")},
                     {"y", typed("number", "New top edge (move)")},
                     {"width", typed("number", "New width (resize)", {{"exclusiveMinimum", 0}})},
                     {"height", typed("number", "New height (resize)", {{"exclusiveMinimum", 0}})}},
                    {"window", "action"})});
  json::Object titles = typed("array",
                              "Menu titles from the menu bar down to the item, for example "
                              "[\"File\", \"Save As…\"]; any letter case");
  titles.set("items", typed("string", "A menu or item title"));
  list.push_back(Tool{
      "menu", "Use the menu bar",
      "Without `path`: list the frontmost app's menu bar as a tree of titles, each with whether "
      "it is enabled or checked and its keyboard shortcut. With `path`: open the menus along it "
      "and choose the last item (a disabled item is refused).",
      false, object_schema({{"path", std::move(titles)}})});
  list.push_back(
      Tool{"clipboard", "Read or write the clipboard",
           "Without `text`: read the text on the clipboard (refused while a password manager is in "
           "front, or when a password manager marked the item as concealed). With `text`: put that "
           "text on the clipboard, replacing what was there.",
           false, object_schema({{"text", typed("string", "The text to put on the clipboard")}})});
  list.push_back(Tool{"permissions", "Check permissions",
                      "Whether the accessibility and screen-recording permissions are granted "
                      "and whether the screen is locked, and the password managers this server "
                      "never looks into or operates.",
                      true, object_schema({})});
  list.push_back(Tool{
      "wait", "Wait for the screen",
      "Wait until the screen reacts instead of calling state again and again: the frontmost app, "
      "its window or its elements (role, label, value, frame, enabled, focused) differ from the "
      "latest state's (`for` \"change\"), or have stopped changing for `stableMs` (`for` "
      "\"stable\"), or until an element with `text` and/or `role` (as find takes them) is on "
      "screen (`for` \"appear\") or none is (`for` \"disappear\"). Answers {\"changed\", "
      "\"elapsedMs\"}, or {\"appeared\"} or {\"disappeared\"} with \"elapsedMs\"; a timeout is "
      "not an error. Takes no new snapshot: call state or find afterwards to see the new screen.",
      true,
      object_schema(plus(
          {
              {"timeoutMs", integer<std::uint64_t>("Give up after this many milliseconds (at "
                                                   "most 30000)",
                                                   {{"default", 2000}, {"maximum", 30000}})},
              {"for", typed("string", "What to wait for",
                            {{"enum", json::Array{"change", "stable", "appear", "disappear"}},
                             {"default", "change"}})},
              {"stableMs", integer<std::uint64_t>("For \"stable\": how long nothing may change",
                                                  {{"default", 300}, {"maximum", 30000}})},
              {"snapshot", integer<std::int64_t>("The `snapshot` number of the latest state "
                                                 "result (checked when given)")},
          },
          query_members()))});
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
  annotations.set("readOnlyHint", tool.read_only);
  // Actions operate other apps on the user's behalf, with effects the server cannot undo.
  if (!tool.read_only) annotations.set("destructiveHint", true);
  json::Object entry;
  entry.set("name", tool.name);
  entry.set("title", tool.title);
  entry.set("description", tool.description);
  entry.set("inputSchema", tool.input_schema);
  entry.set("annotations", std::move(annotations));
  return entry;
}

}  // namespace ombrix::mcp
