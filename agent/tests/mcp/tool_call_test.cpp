#include "mcp/tool_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/safeguards/password_managers.h"
#include "dispatch.h"
#include "json/reader.h"
#include "json/writer.h"
#include "mcp/tool_catalogue.h"
#include "protocol/command_members.h"
#include "recording_dispatch.h"
#include "simulated_agent.h"

namespace ombrix::mcp {
namespace {

const std::vector<std::string> kPasswordManagers = {"com.example.a", "com.example.b"};

struct Call {
  test::RecordingDispatch handlers;
  bool structured = true;

  // The tool result's text, or "invalid: " and the message.
  std::string run(std::string_view params) {
    const ToolCallSettings settings{kPasswordManagers, structured};
    auto called = call_tool(*json::parse(params), handlers.dispatch(), settings);
    if (auto* wrong = std::get_if<InvalidArguments>(&called)) return "invalid: " + wrong->message;
    return json::to_compact_string(std::get<json::Value>(called));
  }
};

TEST(ToolCatalogue, EveryToolRunsACommandAndOffersOrWithholdsEachOfItsMembers) {
  std::vector<std::string_view> names;
  for (const Tool& tool : tools()) {
    names.push_back(tool.name);
    const std::optional<std::size_t> command = command_index(tool.command);
    ASSERT_TRUE(command) << tool.name;
    EXPECT_NE(tool.command, "configure");
    std::vector<std::string_view> accounted = tool.withheld;
    for (const Argument& argument : tool.arguments) accounted.push_back(argument.member);
    std::vector<std::string_view> members;
    for (const MemberDescription& member : command_members(*command)) {
      members.push_back(member.name);
    }
    std::sort(accounted.begin(), accounted.end());
    std::sort(members.begin(), members.end());
    // A member added to a command needs its words here, or a reason to be withheld.
    EXPECT_EQ(accounted, members) << tool.name;
  }
  EXPECT_EQ(names,
            (std::vector<std::string_view>{
                "state",          "find",      "click",        "move",           "drag",
                "scroll",         "type",      "key",          "press",          "setValue",
                "apps",           "open",      "activate",     "quit",           "hide",
                "unhide",         "window",    "menu",         "chooseMenuItem", "menuExtras",
                "pressMenuExtra", "clipboard", "setClipboard", "permissions",    "wait"}));
  EXPECT_EQ(find_tool("configure"), nullptr);
}

// Clients approve read-only tools without asking, so the hints must hold: reading the menus and
// the clipboard is read-only, acting on them is not.
TEST(ToolCatalogue, EveryToolStatesAllFourHints) {
  std::vector<std::string_view> read_only;
  for (const Tool& tool : tools()) {
    const json::Value listed = tool_json(tool);
    const json::Object& annotations = listed.as_object().find("annotations")->as_object();
    for (std::string_view hint :
         {"readOnlyHint", "destructiveHint", "idempotentHint", "openWorldHint"}) {
      ASSERT_NE(annotations.find(hint), nullptr) << tool.name << " " << hint;
      EXPECT_TRUE(annotations.find(hint)->is_bool());
    }
    if (tool.hints.read_only) {
      read_only.push_back(tool.name);
      EXPECT_FALSE(tool.hints.destructive) << tool.name;
      EXPECT_TRUE(tool.hints.idempotent) << tool.name;
    }
  }
  EXPECT_EQ(read_only, (std::vector<std::string_view>{"state", "find", "apps", "menu", "menuExtras",
                                                      "clipboard", "permissions", "wait"}));
  EXPECT_FALSE(find_tool("scroll")->hints.destructive);
  EXPECT_TRUE(find_tool("chooseMenuItem")->hints.destructive);
  EXPECT_TRUE(find_tool("pressMenuExtra")->hints.destructive);
  EXPECT_TRUE(find_tool("setClipboard")->hints.destructive);
}

TEST(ToolCall, ReadAndActFormsOfMenuAndClipboardRunTheirCommand) {
  Call call;
  call.run(R"({"name":"menu"})");
  call.run(R"({"name":"chooseMenuItem","arguments":{"path":["File","Save"]}})");
  call.run(R"({"name":"clipboard"})");
  call.run(R"({"name":"setClipboard","arguments":{"text":"x"}})");
  ASSERT_EQ(call.handlers.received.size(), 4u);
  EXPECT_EQ(std::get<MenuCommand>(call.handlers.received[0]), MenuCommand{});
  EXPECT_EQ(std::get<MenuCommand>(call.handlers.received[1]),
            (MenuCommand{std::vector<std::string>{"File", "Save"}}));
  EXPECT_EQ(std::get<ClipboardCommand>(call.handlers.received[2]), ClipboardCommand{});
  EXPECT_EQ(std::get<ClipboardCommand>(call.handlers.received[3]), ClipboardCommand{"x"});
  // The read forms cannot be talked into acting, nor the act forms into reading.
  EXPECT_EQ(
      call.run(R"({"name":"menu","arguments":{"path":["File"]}})"),
      "invalid: Invalid arguments for menu: there is no argument `path`; it takes no arguments");
  EXPECT_EQ(call.run(R"({"name":"setClipboard","arguments":{}})"),
            "invalid: Invalid arguments for setClipboard: `text` is required: a string");
  EXPECT_EQ(call.handlers.received.size(), 4u);
}

// A model learns what coordinates and element numbers mean only from the descriptions.
TEST(ToolCatalogue, DescriptionsSayWhatPointsAndElementNumbersMean) {
  for (std::string_view name : {"state", "click", "move", "drag", "scroll"}) {
    const std::string listed = json::to_compact_string(tool_json(*find_tool(name)));
    EXPECT_NE(
        listed.find("global screen points: origin at the top-left corner of the main display"),
        std::string::npos)
        << name;
  }
  for (std::string_view name : {"state", "click", "move", "scroll", "press", "setValue"}) {
    EXPECT_NE(find_tool(name)->description.find("latest state"), std::string::npos) << name;
  }
}

// A model reads these: each names the argument and says what it takes, in plain words.
TEST(ToolCall, ArgumentsThatDoNotFitAreInvalidAndRunNothing) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"([])", "params must be an object"},
      {R"({})", "name must name a tool"},
      {R"({"name":3})", "name must name a tool"},
      {R"({"name":"configure","arguments":{"passwordManagers":[]}})", "Unknown tool: configure"},
      {R"({"name":"Click","arguments":{"x":1,"y":2}})", "Unknown tool: Click"},
      {R"({"name":"click","arguments":[1,2]})", "arguments must be an object"},
      {R"({"name":"click","arguments":{"x":1,"y":2,"cmd":"configure"}})",
       "Invalid arguments for click: there is no argument `cmd`; it takes element, snapshot, x, y, "
       "button, count, screenshot, background, modifiers"},
      {R"({"name":"apps","arguments":{"maxElement":5}})",
       "Invalid arguments for apps: there is no argument `maxElement`; it takes no arguments"},
      {R"({"name":"click","arguments":{"element":3}})",
       "Invalid arguments for click: give `x` and `y`, or `element` and `snapshot`"},
      {R"({"name":"scroll","arguments":{"x":3,"dy":1}})",
       "Invalid arguments for scroll: give `x` and `y`, or `element` and `snapshot`"},
      {R"({"name":"click","arguments":{"x":1,"y":2,"count":300}})",
       "Invalid arguments for click: `count` must be a whole number from 0 to 255, not 300"},
      {R"({"name":"click","arguments":{"x":"1","y":2}})",
       R"(Invalid arguments for click: `x` must be a number, not "1")"},
      {R"({"name":"click","arguments":{"x":1,"y":2,"button":"back"}})",
       R"(Invalid arguments for click: `button` must be one of "left", "right", "middle", not "back")"},
      {R"({"name":"click","arguments":{"x":1,"y":2,"background":{"pid":42}}})",
       "Invalid arguments for click: `background` must be an object with whole numbers `pid` "
       "and `windowId`, not an object"},
      {R"({"name":"state","arguments":{"maxElements":-1}})",
       "Invalid arguments for state: `maxElements` must be a whole number 0 or more, not -1"},
      {R"({"name":"state","arguments":{"quality":2}})",
       "Invalid arguments for state: `quality` must be a number from 0 to 1, not 2"},
      {R"({"name":"state","arguments":{"display":1.5}})",
       "Invalid arguments for state: `display` must be a whole number from 0 to 4294967295, not "
       "1.5"},
      {R"({"name":"wait","arguments":{"timeoutMs":30001}})",
       "Invalid arguments for wait: `timeoutMs` must be a whole number from 0 to 30000, not "
       "30001"},
      {R"({"name":"window","arguments":{"window":7,"action":"resize","width":0,"height":5}})",
       "Invalid arguments for window: `width` must be a number greater than 0, not 0"},
      {R"({"name":"drag","arguments":{"fromX":0,"fromY":0,"toX":5}})",
       "Invalid arguments for drag: `toY` is required: a number"},
      {R"({"name":"key","arguments":{"key":"a","modifiers":"command"}})",
       R"(Invalid arguments for key: `modifiers` must be an array of strings, not "command")"},
      {R"({"name":"type","arguments":{"text":[]}})",
       "Invalid arguments for type: `text` must be a string, not an array"},
  };
  for (const auto& [params, message] : cases) {
    Call call;
    EXPECT_EQ(call.run(params), "invalid: " + std::string(message)) << params;
    EXPECT_TRUE(call.handlers.received.empty()) << params;
  }
}

TEST(ToolCall, ArgumentsReachTheAgentDecodedUnderItsLoopRules) {
  Call call;
  EXPECT_EQ(call.run(R"({"name":"click","arguments":{"element":4,"snapshot":2,"count":9}})"),
            R"({"content":[{"text":"{}","type":"text"}],"structuredContent":{}})");
  call.run(R"({"name":"apps"})");
  call.run(R"({"name":"state","arguments":null})");
  call.run(R"({"name":"state","arguments":{"marks":false}})");
  // Clients in strict schema modes send null for every argument left out.
  call.run(
      R"({"name":"click","arguments":{"x":1,"y":2,"element":null,"snapshot":null,"count":null}})");
  ASSERT_EQ(call.handlers.received.size(), 5u);
  const auto& click = std::get<ClickCommand>(call.handlers.received[0]);
  EXPECT_EQ(click.target, Target(ElementTarget{4, 2}));
  EXPECT_EQ(click.count, 3);  // clamped as on the line protocol
  EXPECT_TRUE(std::holds_alternative<AppsCommand>(call.handlers.received[1]));
  // The state tool marks the screenshot by default, the agent's command does not.
  StateCommand marked;
  marked.marks = true;
  EXPECT_EQ(std::get<StateCommand>(call.handlers.received[2]), marked);
  EXPECT_EQ(std::get<StateCommand>(call.handlers.received[3]), StateCommand{});
  EXPECT_EQ(std::get<ClickCommand>(call.handlers.received[4]),
            (ClickCommand{PointTarget{1, 2}, Button::kLeft, 1, std::nullopt, {}}));
}

// Without structuredContent: some clients hand that to the model as a success.
TEST(ToolCall, AgentErrorsAreToolResultsWithIsErrorAndTheTextAlone) {
  Call call;
  call.handlers.answer = AgentError{ErrorCode::kPasswordManager, "Vault is a password manager"};
  EXPECT_EQ(
      call.run(R"({"name":"press","arguments":{"element":1,"snapshot":1}})"),
      R"({"content":[{"text":"password_manager: Vault is a password manager","type":"text"}],)"
      R"("isError":true})");
  // The loop's own refusal of an empty text is an agent error too, and reaches no handler.
  Call empty;
  EXPECT_EQ(empty.run(R"({"name":"type","arguments":{"text":""}})"),
            R"({"content":[{"text":"bad_request: text is required","type":"text"}],)"
            R"("isError":true})");
  EXPECT_TRUE(empty.handlers.received.empty());
}

// Some clients show the model only structuredContent when it is there, dropping the image.
TEST(ToolCall, StateScreenshotBecomesAnImageBlockAndTheTextAloneCarriesTheRest) {
  Call call;
  call.handlers.answer = *json::parse(
      R"({"screenshot":{"b64":"/9j/AA==","height":2,"mimeType":"image/jpeg","width":3},"snapshot":4})");
  const std::string expected_rest =
      R"({"screenshot":{"height":2,"mimeType":"image/jpeg","width":3},"snapshot":4})";
  EXPECT_EQ(call.run(R"({"name":"state"})"),
            R"({"content":[{"data":"/9j/AA==","mimeType":"image/jpeg","type":"image"},)"
            R"({"text":")" +
                json::to_compact_string(json::Value(expected_rest)).substr(1) +
                R"(,"type":"text"}]})");
  // Without a screenshot the result is structured as any other.
  call.handlers.answer = *json::parse(R"({"snapshot":5})");
  EXPECT_EQ(call.run(R"({"name":"state","arguments":{"screenshot":false}})"),
            R"({"content":[{"text":"{\"snapshot\":5}","type":"text"}],)"
            R"("structuredContent":{"snapshot":5}})");
}

// A state whose screenshot weighs `bytes(quality, edge)` in Base64, beside `text` bytes of
// elements; records the quality and longest side of each screenshot taken, again at each
// setting the retake asks for, as a state does (at most 20 times).
struct WeighedScreenshots {
  std::function<std::size_t(double quality, double edge)> bytes;
  std::size_t text = 0;
  // When set, the picture's width whatever was asked for.
  std::optional<double> width = std::nullopt;
  std::vector<std::pair<double, double>> asked = {};

  json::Object state_at(const ScreenshotSettings& taken) const {
    json::Object screenshot;
    screenshot.set("b64", std::string(bytes(taken.quality, taken.max_edge), 'A'));
    screenshot.set("mimeType", "image/jpeg");
    screenshot.set("width", width.value_or(taken.max_edge));
    screenshot.set("height", std::floor(taken.max_edge * 0.625));
    json::Object result;
    result.set("screenshot", std::move(screenshot));
    result.set("elements", std::string(text, 'e'));
    return result;
  }

  std::size_t result_size(std::string_view arguments) {
    const Dispatch dispatch = [this](Command command) -> Outcome {
      const auto& state = std::get<StateCommand>(command);
      ScreenshotSettings taken{state.quality, state.max_edge};
      for (;;) {
        asked.emplace_back(taken.quality, taken.max_edge);
        json::Object result = state_at(taken);
        const std::optional<ScreenshotSettings> next = state.retake.next(result, taken);
        if (!next || asked.size() == 20) return json::Value(std::move(result));
        taken = *next;
      }
    };
    const std::vector<std::string> none;
    auto called =
        call_tool(*json::parse(R"({"name":"state","arguments":)" + std::string(arguments) + "}"),
                  dispatch, ToolCallSettings{none, true});
    return json::to_compact_string(std::get<json::Value>(called)).size();
  }
};

TEST(ToolCall, AStateOverTheResultLimitIsTakenAgainWithASmallerScreenshot) {
  using Asked = std::vector<std::pair<double, double>>;
  // Within the limit: taken once, as asked.
  WeighedScreenshots fits{
      [](double quality, double edge) { return static_cast<std::size_t>(quality * edge * 1000); }};
  EXPECT_LT(fits.result_size("{}"), kMaxResultBytes);
  EXPECT_EQ(fits.asked, (Asked{{0.7, 1280}}));
  // Over it at full quality: half the quality is enough.
  EXPECT_LT(fits.result_size(R"({"quality":1})"), kMaxResultBytes);
  EXPECT_EQ(fits.asked, (Asked{{0.7, 1280}, {1, 1280}, {0.5, 1280}}));

  // Quality alone does not do: down to the lowest quality, then half the longest side, twice.
  WeighedScreenshots detailed{
      [](double, double edge) { return static_cast<std::size_t>(edge * 2000); }};
  EXPECT_LT(detailed.result_size(R"({"quality":0.9})"), kMaxResultBytes);
  EXPECT_EQ(detailed.asked, (Asked{{0.9, 1280},
                                   {0.45, 1280},
                                   {0.225, 1280},
                                   {0.1125, 1280},
                                   {0.1, 1280},
                                   {0.1, 640},
                                   {0.1, 320}}));

  // A picture that comes out larger than asked for does not keep the halving going.
  WeighedScreenshots stubborn{[](double, double) { return kMaxResultBytes; }, 0, 1280};
  EXPECT_GT(stubborn.result_size(R"({"quality":0.1})"), kMaxResultBytes);
  EXPECT_EQ(stubborn.asked, (Asked{{0.1, 1280}, {0.1, 640}, {0.1, 320}}));

  // Past the smallest side there is nothing left to give up.
  WeighedScreenshots noise{[](double, double) { return kMaxResultBytes; }};
  EXPECT_GT(noise.result_size(R"({"quality":0.1,"maxEdge":320})"), kMaxResultBytes);
  EXPECT_EQ(noise.asked, (Asked{{0.1, 320}}));
  // When the elements alone exceed the limit, a smaller screenshot cannot help.
  WeighedScreenshots many{[](double, double) { return std::size_t{1000}; }, kMaxResultBytes};
  EXPECT_GT(many.result_size("{}"), kMaxResultBytes);
  EXPECT_EQ(many.asked, (Asked{{0.7, 1280}}));
}

// A 1280 x 800 display filled by Editor's window with a few buttons; behind it, out of sight,
// Notes' window, whose title of `ballast` bytes brings the answer near the limit; Vault, a
// password manager that quit, still shows a window the capture cannot leave out.
std::string ballast_scene(std::size_t ballast) {
  std::string buttons;
  for (int i = 0; i < 40; ++i) {
    buttons += std::string(i == 0 ? "" : ",") +
               R"({"attributes": {"AXRole": "AXButton", "AXTitle": "B)" + std::to_string(i) +
               R"(", "AXPosition": {"point": [)" + std::to_string(i % 8 * 150 + 20) + "," +
               std::to_string(i / 8 * 140 + 60) + R"(]}, "AXSize": {"size": [120, 40]}}})";
  }
  return R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1280, 800], "pixelWidth": 1280, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 103,
     "kCGWindowBounds": {"X": 600, "Y": 400, "Width": 300, "Height": 200}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1280, "Height": 800}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 102,
     "kCGWindowName": ")" +
         std::string(ballast, 'x') + R"(",
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1280, "Height": 800}}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.editor", "ax": {"attributes": {
      "AXChildren": [)" +
         buttons + R"(]}}},
    {"pid": 20, "name": "Notes", "bundleId": "com.notes"},
    {"pid": 30, "name": "Vault", "bundleId": "com.pm", "terminated": true}],
  "frontmost": 10})";
}

// State tool calls on a fresh simulated Mac.
struct SimulatedCalls {
  ombrix::test::SimulatedAgent agent;
  explicit SimulatedCalls(std::size_t ballast) : agent(ballast_scene(ballast)) {
    desktop::configure(agent.context(), {"com.pm"});
  }
  std::string state(const ScreenshotSettings& settings) {
    const Dispatch serve = [this](Command command) {
      return ombrix::dispatch(agent.context(), std::move(command));
    };
    const std::string params = R"({"name":"state","arguments":{"quality":)" +
                               std::to_string(settings.quality) + R"(,"maxEdge":)" +
                               std::to_string(settings.max_edge) + "}}";
    auto called = call_tool(*json::parse(params), serve, ToolCallSettings{kPasswordManagers, true});
    return json::to_compact_string(std::get<json::Value>(called));
  }
};

// A smaller screenshot is the picture the state has, encoded again at a lower quality, and for a
// smaller size a new capture, marked and painted over again; the screen is read once. The answer
// is the one asked for at the settings it ends at.
TEST(ToolCall, AStateOverTheResultLimitReadsTheScreenOnceAndCapturesOncePerSize) {
  // The settings a state too large at the tool's defaults is taken at, in turn.
  const ScreenshotSettings steps[] = {{0.7, 1280}, {0.35, 1280}, {0.175, 1280},
                                      {0.1, 1280}, {0.1, 640},   {0.1, 320}};
  const std::pair<std::size_t, std::uint64_t> ends[] = {{0, 1}, {1, 1}, {4, 2}, {5, 3}};
  for (const auto& [end, captures] : ends) {
    // Just too large at the step before the last, just small enough at the last.
    std::size_t ballast = 0;
    if (end > 0) {
      const std::size_t before = SimulatedCalls(0).state(steps[end - 1]).size();
      const std::size_t last = SimulatedCalls(0).state(steps[end]).size();
      ASSERT_GT(before, last) << end;
      ballast = kMaxResultBytes - (before + last) / 2;
    }
    SimulatedCalls shrunk(ballast);
    const std::string answer = shrunk.state(steps[0]);
    EXPECT_LE(answer.size(), kMaxResultBytes) << end;
    EXPECT_EQ(shrunk.agent.mac().window_list_reads(), 1u) << end;
    EXPECT_EQ(shrunk.agent.capture().image_captures(), captures) << end;
    ASSERT_TRUE(shrunk.agent.context().snapshot.screenshot) << end;
    EXPECT_EQ(shrunk.agent.context().snapshot.screenshot->width, steps[end].max_edge) << end;

    SimulatedCalls asked(ballast);
    // Compared whole, but not printed: each is nearly a megabyte.
    const std::string expected = asked.state(steps[end]);
    EXPECT_TRUE(answer == expected)
        << end << ": first differs at byte "
        << std::mismatch(answer.begin(), answer.end(), expected.begin(), expected.end()).first -
               answer.begin();
    EXPECT_EQ(asked.agent.capture().image_captures(), 1u) << end;
  }
}

TEST(ToolCall, PermissionsReportThePasswordManagersInForce) {
  Call call;
  call.handlers.answer =
      *json::parse(R"({"accessibility":true,"locked":false,"screenRecording":false})");
  const std::string result =
      R"({"accessibility":true,"locked":false,"passwordManagers":["com.example.a","com.example.b"],"screenRecording":false})";
  EXPECT_EQ(call.run(R"({"name":"permissions"})"),
            R"({"content":[{"text":)" + json::to_compact_string(json::Value(result)) +
                R"(,"type":"text"}],"structuredContent":)" + result + "}");
}

TEST(ToolCall, OlderProtocolVersionsGetNoStructuredContent) {
  Call call;
  call.structured = false;
  call.handlers.answer = json::Object{};
  EXPECT_EQ(call.run(R"({"name":"apps"})"), R"({"content":[{"text":"{}","type":"text"}]})");
  call.handlers.answer = AgentError{ErrorCode::kLocked, "This Mac is locked"};
  EXPECT_EQ(call.run(R"({"name":"apps"})"),
            R"({"content":[{"text":"locked: This Mac is locked","type":"text"}],"isError":true})");
}

}  // namespace
}  // namespace ombrix::mcp
