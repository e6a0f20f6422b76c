#include "protocol/decode_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "json/reader.h"

namespace ombrix {
namespace {

DecodeResult decode_text(const std::string& request) {
  std::optional<json::Value> parsed = json::parse(request);
  if (!parsed || !parsed->is_object()) ADD_FAILURE() << "not a request object: " << request;
  return decode_command(parsed ? std::move(parsed->as_object()) : json::Object{});
}

struct DecodedCase {
  std::string request;
  Command command;
};

void PrintTo(const DecodedCase& c, std::ostream* out) {
  *out << c.request;
}

class DecodesTo : public testing::TestWithParam<DecodedCase> {};

TEST_P(DecodesTo, TheExpectedCommand) {
  const DecodeResult result = decode_text(GetParam().request);
  ASSERT_TRUE(std::holds_alternative<Command>(result)) << std::get<DecodeError>(result).text;
  EXPECT_EQ(std::get<Command>(result).index(), GetParam().command.index());
  EXPECT_TRUE(std::get<Command>(result) == GetParam().command);
}

constexpr auto kMaxU64 = std::numeric_limits<std::uint64_t>::max();
constexpr auto kMinI32 = std::numeric_limits<std::int32_t>::min();
constexpr auto kMinI64 = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Defaults, DecodesTo,
    testing::Values(DecodedCase{R"({"cmd":"state"})", StateCommand{}},
                    DecodedCase{R"({"cmd":"state","display":null,"window":null})", StateCommand{}},
                    DecodedCase{R"({"cmd":"configure"})", ConfigureCommand{}},
                    DecodedCase{R"({"cmd":"open"})", OpenCommand{}},
                    DecodedCase{R"({"cmd":"activate","name":null})", ActivateCommand{}},
                    DecodedCase{R"({"cmd":"scroll","x":0,"y":0})",
                                ScrollCommand{PointTarget{0, 0}, 0, 0, std::nullopt, {}}},
                    DecodedCase{
                        R"({"cmd":"click","x":10,"y":20})",
                        ClickCommand{PointTarget{10, 20}, Button::kLeft, 1, std::nullopt, {}}},
                    // Commands without members ignore whatever is sent with them.
                    DecodedCase{R"({"cmd":"apps","anything":[1,2]})", AppsCommand{}},
                    DecodedCase{R"({"cmd":"permissions","x":{}})", PermissionsCommand{}}));

INSTANTIATE_TEST_SUITE_P(
    EveryMember, DecodesTo,
    testing::Values(
        DecodedCase{
            R"({"cmd":"state","screenshot":false,"elements":false,"maxEdge":800,)"
            R"("quality":-0.5,"maxElements":18446744073709551615,)"
            R"("display":4294967295,"window":0})",
            StateCommand{
                false, false, 800.0, -0.5, kMaxU64, 4294967295u, 0u, false, std::nullopt, {}}},
        DecodedCase{R"({"cmd":"configure","passwordManagers":["a","a","b"]})",
                    ConfigureCommand{{"a", "a", "b"}, std::nullopt}},
        DecodedCase{R"({"cmd":"configure","giveWay":true})", ConfigureCommand{{}, true}},
        DecodedCase{R"({"cmd":"click","element":3,"snapshot":2,"x":1,"y":1,"count":0,)"
                    R"("button":"right","background":[42,7]})",
                    ClickCommand{ElementTarget{3, 2}, Button::kRight, 0, WindowTarget{42, 7}, {}}},
        // A malformed element form falls back to the point form.
        DecodedCase{
            R"({"cmd":"click","element":"3","x":1.5,"y":-2,"button":{"right":null},)"
            R"("count":255,"background":{"windowId":7,"pid":-2147483648,"z":0}})",
            ClickCommand{PointTarget{1.5, -2}, Button::kRight, 255, WindowTarget{kMinI32, 7}, {}}},
        DecodedCase{R"({"cmd":"drag","fromX":1,"fromY":2.5,"toX":-3,"toY":1e3,"background":null})",
                    DragCommand{1, 2.5, -3, 1000, std::nullopt, std::nullopt, {}}},
        // Screenshot pixels: with the point form only; the element form wins as before.
        DecodedCase{R"({"cmd":"drag","fromX":1,"fromY":2,"toX":3,"toY":4,"screenshot":7})",
                    DragCommand{1, 2, 3, 4, std::nullopt, 7, {}}},
        DecodedCase{R"({"cmd":"click","x":640,"y":415.5,"screenshot":3})",
                    ClickCommand{PixelTarget{640, 415.5, 3}, Button::kLeft, 1, std::nullopt, {}}},
        DecodedCase{R"({"cmd":"scroll","x":1,"y":2,"screenshot":null,"dy":1})",
                    ScrollCommand{PointTarget{1, 2}, 0, 1, std::nullopt, {}}},
        DecodedCase{R"({"cmd":"click","element":2,"snapshot":3,"x":1,"y":2,"screenshot":3})",
                    ClickCommand{ElementTarget{2, 3}, Button::kLeft, 1, std::nullopt, {}}},
        DecodedCase{
            R"({"cmd":"scroll","element":-9223372036854775808,"snapshot":0,)"
            R"("dx":-2147483648,"dy":2147483647,"background":[1,4294967295]})",
            ScrollCommand{
                ElementTarget{kMinI64, 0}, kMinI32, 2147483647, WindowTarget{1, 4294967295u}, {}}},
        DecodedCase{R"({"cmd":"type","text":"","background":{"pid":9,"windowId":0}})",
                    TypeCommand{"", WindowTarget{9, 0}}},
        DecodedCase{R"({"cmd":"key","key":"a","modifiers":["command","shift"]})",
                    KeyCommand{"a", {"command", "shift"}, std::nullopt}},
        // Range checks of element numbers belong to the handlers.
        DecodedCase{R"({"cmd":"press","element":-1,"snapshot":0})", PressCommand{-1, 0}},
        DecodedCase{R"({"cmd":"setValue","element":1,"snapshot":9,"value":"hé\n"})",
                    SetValueCommand{1, 9, "hé\n"}},
        DecodedCase{R"({"cmd":"open","name":"Notes","bundleId":"com.x","url":"https://x"})",
                    OpenCommand{"Notes", "com.x", "https://x"}},
        DecodedCase{R"({"cmd":"activate","bundleId":"com.x"})",
                    ActivateCommand{std::nullopt, "com.x"}},
        // Which of x, y, width and height an action needs is the handler's to say.
        DecodedCase{R"({"cmd":"window","window":4294967295,"action":"resize","x":null,)"
                    R"("width":10,"height":2.5})",
                    WindowCommand{4294967295u, WindowAction::kResize, std::nullopt, std::nullopt,
                                  10.0, 2.5}},
        DecodedCase{R"({"cmd":"window","window":1,"action":"raise","x":1,"y":-1})",
                    WindowCommand{1, WindowAction::kRaise, 1.0, -1.0, std::nullopt, std::nullopt}},
        DecodedCase{R"({"cmd":"menu","path":["File","Save As…"]})",
                    MenuCommand{std::vector<std::string>{"File", "Save As…"}}},
        DecodedCase{R"({"cmd":"menu","path":null})", MenuCommand{}},
        DecodedCase{R"({"cmd":"clipboard","text":""})", ClipboardCommand{""}},
        DecodedCase{R"({"cmd":"clipboard"})", ClipboardCommand{}},
        DecodedCase{R"({"cmd":"click","x":1,"y":2,"button":"middle","modifiers":["command"]})",
                    ClickCommand{PointTarget{1, 2}, Button::kMiddle, 1, std::nullopt, {"command"}}},
        // Modifier names are the handler's to check, as for key.
        DecodedCase{R"({"cmd":"drag","fromX":0,"fromY":0,"toX":1,"toY":1,"modifiers":["opt"]})",
                    DragCommand{0, 0, 1, 1, std::nullopt, std::nullopt, {"opt"}}},
        DecodedCase{R"({"cmd":"state","region":{"x":-10,"y":5.5,"width":200,"height":100}})",
                    StateCommand{true,
                                 true,
                                 1280.0,
                                 0.7,
                                 300,
                                 std::nullopt,
                                 std::nullopt,
                                 false,
                                 RegionRect{-10, 5.5, 200, 100},
                                 {}}},
        DecodedCase{R"({"cmd":"find","text":"Save","role":"button","maxElements":5})",
                    FindCommand{ElementQuery{"Save", "button"}, 5}},
        DecodedCase{R"({"cmd":"find"})", FindCommand{}},
        DecodedCase{R"({"cmd":"wait","for":"disappear","text":"Loading"})",
                    WaitCommand{2000, WaitFor::kDisappear, 300, std::nullopt,
                                ElementQuery{"Loading", std::nullopt}}},
        DecodedCase{R"({"cmd":"move","element":2,"snapshot":1})", MoveCommand{ElementTarget{2, 1}}},
        DecodedCase{R"({"cmd":"quit","name":"Scribe"})", QuitCommand{"Scribe", std::nullopt}},
        DecodedCase{R"({"cmd":"hide","bundleId":"com.x"})", HideCommand{std::nullopt, "com.x"}},
        DecodedCase{R"({"cmd":"unhide"})", UnhideCommand{}}));

struct RejectedCase {
  std::string request;
  std::string error;
};

void PrintTo(const RejectedCase& c, std::ostream* out) {
  *out << c.request;
}

class RejectedWith : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedWith, TheExactErrorText) {
  const DecodeResult result = decode_text(GetParam().request);
  ASSERT_TRUE(std::holds_alternative<DecodeError>(result));
  EXPECT_EQ(std::get<DecodeError>(result).text, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    MemberKinds, RejectedWith,
    testing::Values(
        RejectedCase{R"({"cmd":"state","maxEdge":null})", "invalid type: null, expected f64"},
        RejectedCase{R"({"cmd":"window","action":"move","window":1,"x":"1"})",
                     R"(invalid type: string "1", expected f64)"},
        RejectedCase{R"({"cmd":"window","window":1,"action":"Move"})",
                     "unknown variant `Move`, expected one of `move`, `resize`, `minimize`, "
                     "`restore`, `close`, `raise`"},
        RejectedCase{R"({"cmd":"window","window":1,"action":null})",
                     "invalid type: null, expected a string"},
        RejectedCase{R"({"cmd":"window","window":1})", "missing field `action`"},
        RejectedCase{R"({"cmd":"window","action":"close","window":-1})",
                     "invalid value: integer `-1`, expected u32"},
        RejectedCase{R"({"cmd":"menu","path":"File"})",
                     R"(invalid type: string "File", expected a sequence)"},
        RejectedCase{R"({"cmd":"menu","path":["File",2]})",
                     "invalid type: integer `2`, expected a string"},
        RejectedCase{R"({"cmd":"state","maxEdge":"1"})",
                     R"(invalid type: string "1", expected f64)"},
        RejectedCase{R"({"cmd":"state","maxElements":-1})",
                     "invalid value: integer `-1`, expected usize"},
        RejectedCase{R"({"cmd":"state","maxElements":5.0})",
                     "invalid type: floating point `5.0`, expected usize"},
        RejectedCase{R"({"cmd":"state","display":1e3})",
                     "invalid type: floating point `1000.0`, expected u32"},
        RejectedCase{R"({"cmd":"state","display":4294967296})",
                     "invalid value: integer `4294967296`, expected u32"},
        RejectedCase{R"({"cmd":"state","window":-1})", "invalid value: integer `-1`, expected u32"},
        RejectedCase{R"({"cmd":"state","screenshot":"yes"})",
                     R"(invalid type: string "yes", expected a boolean)"},
        RejectedCase{R"({"cmd":"state","elements":0})",
                     "invalid type: integer `0`, expected a boolean"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"count":300})",
                     "invalid value: integer `300`, expected u8"},
        // A screenshot that does not decode never falls back to clicking at points.
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"screenshot":"3"})",
                     R"(invalid type: string "3", expected i64)"},
        RejectedCase{R"({"cmd":"scroll","x":1,"screenshot":3})", "missing field `y`"},
        RejectedCase{R"({"cmd":"drag","fromX":1,"fromY":2,"toX":3,"toY":4,"screenshot":1.5})",
                     "invalid type: floating point `1.5`, expected i64"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"count":-1})",
                     "invalid value: integer `-1`, expected u8"},
        RejectedCase{R"({"cmd":"scroll","x":0,"y":0,"dy":3000000000})",
                     "invalid value: integer `3000000000`, expected i32"},
        RejectedCase{R"({"cmd":"scroll","x":0,"y":0,"dx":-2147483649})",
                     "invalid value: integer `-2147483649`, expected i32"},
        RejectedCase{R"({"cmd":"press","element":9223372036854775808,"snapshot":0})",
                     "invalid value: integer `9223372036854775808`, expected i64"},
        RejectedCase{R"({"cmd":"press","element":1.5,"snapshot":0})",
                     "invalid type: floating point `1.5`, expected i64"},
        RejectedCase{R"({"cmd":"setValue","element":1,"snapshot":1,"value":5})",
                     "invalid type: integer `5`, expected a string"},
        RejectedCase{R"({"cmd":"type","text":1e20})",
                     "invalid type: floating point `1e+20`, expected a string"},
        RejectedCase{R"({"cmd":"open","url":true})",
                     "invalid type: boolean `true`, expected a string"},
        RejectedCase{R"({"cmd":"key","key":"a","modifiers":"command"})",
                     R"(invalid type: string "command", expected a sequence)"},
        RejectedCase{R"({"cmd":"key","key":"a","modifiers":["command",1]})",
                     "invalid type: integer `1`, expected a string"},
        RejectedCase{R"({"cmd":"configure","passwordManagers":{}})",
                     "invalid type: map, expected a sequence"},
        RejectedCase{R"({"cmd":"configure","passwordManagers":[[]]})",
                     "invalid type: sequence, expected a string"},
        RejectedCase{R"({"cmd":"configure","passwordManagers":null})",
                     "invalid type: null, expected a sequence"}));

INSTANTIATE_TEST_SUITE_P(
    ButtonAndWindowTarget, RejectedWith,
    testing::Values(
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":"Left"})",
                     "unknown variant `Left`, expected one of `left`, `right`, `middle`"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":{"back":null}})",
                     "unknown variant `back`, expected one of `left`, `right`, `middle`"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"modifiers":"command"})",
                     R"(invalid type: string "command", expected a sequence)"},
        RejectedCase{R"({"cmd":"state","region":{"x":0,"y":0,"width":10}})",
                     "missing field `height`"},
        RejectedCase{R"({"cmd":"state","region":[0,0,10,10]})",
                     "invalid type: sequence, expected struct RegionRect"},
        RejectedCase{R"({"cmd":"find","text":3})", "invalid type: integer `3`, expected a string"},
        RejectedCase{R"({"cmd":"move","x":1})",
                     "data did not match any variant of untagged enum Target"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":1})",
                     "invalid type: integer `1`, expected string or map"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":null})",
                     "invalid type: null, expected string or map"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":{}})",
                     "invalid value: map, expected map with a single key"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":{"left":null,"right":null}})",
                     "invalid value: map, expected map with a single key"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"button":{"left":1}})",
                     "invalid type: integer `1`, expected unit"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":{"pid":42}})",
                     "missing field `windowId`"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":{}})", "missing field `pid`"},
        // A wrong member is reported before a missing one.
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":{"windowId":"7"}})",
                     R"(invalid type: string "7", expected u32)"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":[42]})",
                     "invalid length 1, expected struct WindowTarget with 2 elements"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":[]})",
                     "invalid length 0, expected struct WindowTarget with 2 elements"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":[1,2,3]})",
                     "invalid length 3, expected 2 elements in sequence"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":[1,-2]})",
                     "invalid value: integer `-2`, expected u32"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":["1",2]})",
                     R"(invalid type: string "1", expected i32)"},
        RejectedCase{R"({"cmd":"click","x":1,"y":2,"background":5})",
                     "invalid type: integer `5`, expected struct WindowTarget"},
        RejectedCase{R"({"cmd":"type","text":"a","background":"w"})",
                     R"(invalid type: string "w", expected struct WindowTarget)"}));

INSTANTIATE_TEST_SUITE_P(
    OrderAndTarget, RejectedWith,
    testing::Values(
        // "elements" precedes "quality" in byte order of names.
        RejectedCase{R"({"cmd":"state","quality":"x","elements":"y"})",
                     R"(invalid type: string "y", expected a boolean)"},
        RejectedCase{R"({"cmd":"state","window":1,"screenshot":1})",
                     "invalid type: integer `1`, expected a boolean"},
        RejectedCase{R"({"cmd":"drag"})", "missing field `fromX`"},
        RejectedCase{R"({"cmd":"drag","fromX":0,"fromY":0,"toX":5})", "missing field `toY`"},
        RejectedCase{R"({"cmd":"drag","toY":"a"})", R"(invalid type: string "a", expected f64)"},
        RejectedCase{R"({"cmd":"press","element":1})", "missing field `snapshot`"},
        RejectedCase{R"({"cmd":"press"})", "missing field `element`"},
        RejectedCase{R"({"cmd":"setValue","element":1,"snapshot":1})", "missing field `value`"},
        RejectedCase{R"({"cmd":"type"})", "missing field `text`"},
        RejectedCase{R"({"cmd":"key","modifiers":[]})", "missing field `key`"},
        RejectedCase{R"({"cmd":"click","element":3})",
                     "data did not match any variant of untagged enum Target"},
        RejectedCase{R"({"cmd":"click","element":3.0,"snapshot":1})",
                     "data did not match any variant of untagged enum Target"},
        RejectedCase{R"({"cmd":"click"})",
                     "data did not match any variant of untagged enum Target"},
        RejectedCase{R"({"cmd":"scroll","x":1,"y":"2"})",
                     "data did not match any variant of untagged enum Target"},
        // Every other member is checked before the target.
        RejectedCase{R"({"cmd":"click","count":"2"})", R"(invalid type: string "2", expected u8)"},
        RejectedCase{R"({"cmd":"scroll","dx":null})", "invalid type: null, expected i32"}));

TEST(DecodeCommand, RepeatedMemberKeepsItsLastValue) {
  const DecodeResult result = decode_text(R"({"cmd":"type","text":1,"text":"ok"})");
  ASSERT_TRUE(std::holds_alternative<Command>(result));
  EXPECT_EQ(std::get<TypeCommand>(std::get<Command>(result)).text, "ok");
}

TEST(DecodeCommand, CommandNamesAreExact) {
  EXPECT_EQ(command_index("setValue"), 10u);
  for (const char* name : {"Apps", "setvalue", "apps ", ""}) {
    EXPECT_FALSE(command_index(name)) << name;
  }
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_text(R"({"cmd":"Apps"})")));
}

}  // namespace
}  // namespace ombrix
