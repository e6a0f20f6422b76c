#include "desktop/windows/window_list.h"

#include <gtest/gtest.h>

#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/display_list.h"
#include "json/reader.h"
#include "json/writer.h"
#include "simulated_agent.h"

namespace ombrix::desktop {
namespace {

// Two displays side by side; app 10 "A", app 11 without bundle identifier, the
// password manager 30, the terminated app 50; nobody runs as pid 40.
constexpr const char* kApps = R"(
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 2000, "main": true},
               {"id": 2, "bounds": [1000, 0, 1000, 800], "pixelWidth": 1000}],
  "apps": [{"pid": 10, "name": "A", "bundleId": "com.a"},
           {"pid": 11, "name": "NoId", "bundleId": null},
           {"pid": 30, "name": "Vault", "bundleId": "com.pm"},
           {"pid": 50, "name": "Gone", "bundleId": "com.gone", "terminated": true}])";

// A window dictionary of app 10 at (10, 10, 100, 100), with `fields` added or replaced.
std::string window(const std::string& fields) {
  auto dictionary = json::parse(R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10,
      "kCGWindowOwnerName": "A", "kCGWindowBounds": {"X": 10, "Y": 10, "Width": 100, "Height": 100}})");
  const auto changes = json::parse("{" + fields + "}");
  EXPECT_TRUE(dictionary && changes) << fields;
  if (!dictionary || !changes) return "null";
  for (const auto& [key, value] : changes->as_object()) dictionary->as_object().set(key, value);
  return json::to_compact_string(*dictionary);
}

std::string listed(test::SimulatedAgent& agent) {
  const auto displays = list_displays(agent.context().platform.window_server);
  return json::to_compact_string(windows_json(read_window_list(agent.context(), displays).windows));
}

TEST(ListWindowsTest, RunsTheFiveChecksAndBuildsEveryMember) {
  const std::string windows =
      "[" +
      // Dropped by the layer check.
      window(R"("kCGWindowNumber": 1, "kCGWindowLayer": 25)") + "," +
      window(R"("kCGWindowNumber": 2, "kCGWindowLayer": null)") + "," +
      window(R"("kCGWindowNumber": 3, "kCGWindowLayer": "0")") + "," +
      window(R"("kCGWindowNumber": 4, "kCGWindowLayer": 0.5)") + "," +
      R"({"kCGWindowOwnerPID": 10, "kCGWindowNumber": 40,
          "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 100, "Height": 100}},)" +
      // Dropped: owner, password manager, size, bounds, number.
      R"({"kCGWindowLayer": 0, "kCGWindowNumber": 41,
          "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 100, "Height": 100}},)" +
      window(R"("kCGWindowNumber": 5, "kCGWindowOwnerPID": "10")") + "," +
      window(R"("kCGWindowNumber": 6, "kCGWindowOwnerPID": 30)") + "," +
      window(
          R"("kCGWindowNumber": 8, "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 39.9, "Height": 400})") +
      "," +
      window(
          R"("kCGWindowNumber": 9, "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 39})") +
      "," + window(R"("kCGWindowNumber": 10, "kCGWindowBounds": [0, 0, 100, 100])") + "," +
      window(R"("kCGWindowName": "no number")") + "," + window(R"("kCGWindowNumber": "12")") + "," +
      // Kept.
      window(R"("kCGWindowNumber": 7, "kCGWindowOwnerPID": 40, "kCGWindowOwnerName": "Ghost",
                "kCGWindowBounds": {"X": 10, "Y": 10, "Width": 40, "Height": 40}, "kCGWindowName": "Tiny")") +
      "," + window(R"("kCGWindowNumber": 13, "kCGWindowName": "")") + "," +
      window(R"("kCGWindowNumber": 14, "kCGWindowName": "   ")") + "," +
      R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 15, "kCGWindowOwnerName": 7,
          "kCGWindowName": 5, "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 100, "Height": 100}},)" +
      window(R"("kCGWindowNumber": 16, "kCGWindowOwnerPID": 11, "kCGWindowOwnerName": "NoId")") +
      "," + window(R"("kCGWindowNumber": 17, "kCGWindowOwnerPID": 4294967306)") + "," +
      window(
          R"("kCGWindowNumber": 18, "kCGWindowBounds": {"X": 900, "Y": 0, "Width": 300, "Height": 100})") +
      "," +
      window(
          R"("kCGWindowNumber": 19, "kCGWindowBounds": {"X": 950, "Y": 0, "Width": 100, "Height": 100})") +
      "," +
      window(
          R"("kCGWindowNumber": -20, "kCGWindowBounds": {"X": -500.5, "Y": -10.5, "Width": 100, "Height": 100})") +
      "," +
      window(R"("kCGWindowNumber": 21, "kCGWindowOwnerPID": 50, "kCGWindowOwnerName": "Gone")") +
      "]";
  test::SimulatedAgent agent("{" + std::string(kApps) + R"(, "windows": )" + windows + "}");
  configure(agent.context(), {"com.pm"});

  const std::string a = R"("app":"A","bounds":{"height":100,"width":100,"x":10,"y":10},)"
                        R"("bundleId":"com.a","display":1,)";
  const std::string expected =
      "["
      R"({"app":"Ghost","bounds":{"height":40,"width":40,"x":10,"y":10},"display":1,"id":7,"pid":40,"title":"Tiny"},)"
      "{" +
      a +
      R"("id":13,"pid":10},)"
      "{" +
      a +
      R"("id":14,"pid":10,"title":"   "},)"
      R"({"app":"","bounds":{"height":100,"width":100,"x":0,"y":0},"bundleId":"com.a","display":1,"id":15,"pid":10},)"
      R"({"app":"NoId","bounds":{"height":100,"width":100,"x":10,"y":10},"bundleId":"","display":1,"id":16,"pid":11},)"
      "{" +
      a +
      R"("id":17,"pid":10},)"
      R"({"app":"A","bounds":{"height":100,"width":300,"x":900,"y":0},"bundleId":"com.a","display":2,"id":18,"pid":10},)"
      R"({"app":"A","bounds":{"height":100,"width":100,"x":950,"y":0},"bundleId":"com.a","display":2,"id":19,"pid":10},)"
      R"({"app":"A","bounds":{"height":100,"width":100,"x":-501,"y":-11},"bundleId":"com.a","display":1,"id":-20,"pid":10},)"
      R"({"app":"Gone","bounds":{"height":100,"width":100,"x":10,"y":10},"display":1,"id":21,"pid":50})"
      "]";
  EXPECT_EQ(listed(agent), expected);
}

TEST(ListWindowsTest, PasswordManagersAreOnlyThoseConfigured) {
  const std::string scene = "{" + std::string(kApps) + R"(, "windows": [)" +
                            window(R"("kCGWindowNumber": 6, "kCGWindowOwnerPID": 30)") + "]}";
  test::SimulatedAgent agent(scene);
  EXPECT_NE(listed(agent), "[]") << "an empty set refuses nothing";
  configure(agent.context(), {"com.pm."});
  EXPECT_NE(listed(agent), "[]") << "only the whole identifier is a member";
  for (const char* spelling : {"com.pm", "COM.PM"}) {
    configure(agent.context(), {spelling});
    EXPECT_EQ(listed(agent), "[]") << spelling;
  }
}

TEST(ListWindowsTest, MissingListsAndDisplaysShrinkTheResult) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"windows": null})", "[]"},
      {R"({"windows": {"kCGWindowNumber": 1}})", "[]"},
      {R"({"windows": [5, "x", null]})", "[]"},
      {R"({"displays": null, "windows": [)" + window(R"("kCGWindowNumber": 3)") + "]}",
       R"([{"app":"A","bounds":{"height":100,"width":100,"x":10,"y":10},"id":3,"pid":10}])"},
  };
  for (const auto& [scene, expected] : cases) {
    test::SimulatedAgent agent(scene);
    EXPECT_EQ(listed(agent), expected) << scene;
  }
}

TEST(ListDisplaysTest, ReadsBoundsModesAndTheMainDisplayInOrder) {
  test::SimulatedAgent agent(R"({"displays": [
      {"id": 9, "bounds": [-1920, 0, 1920, 1080], "pixelWidth": null},
      {"id": 4, "bounds": [0, 0, 1512, 982], "pixelWidth": 3024, "main": true}]})");
  const auto displays = list_displays(agent.context().platform.window_server);
  json::Array out;
  for (const auto& display : displays) out.push_back(display_json(display));
  EXPECT_EQ(json::to_compact_string(out),
            R"([{"height":1080,"id":9,"main":false,"scale":1.0,"width":1920,"x":-1920,"y":0},)"
            R"({"height":982,"id":4,"main":true,"scale":2.0,"width":1512,"x":0,"y":0}])");

  test::SimulatedAgent failing(R"({"displays": null})");
  EXPECT_TRUE(list_displays(failing.context().platform.window_server).empty());
}

TEST(FindWindowTest, TheFirstWindowWithTheIdOrOfTheProcess) {
  const auto window = [](std::int64_t id, Pid pid) {
    StateWindow listed;
    listed.id = id;
    listed.pid = pid;
    return listed;
  };
  const StateWindow windows[] = {window(5, 10), window(-7, 10), window(8, 11)};
  EXPECT_EQ(window_with_id(windows, 5), &windows[0]);
  EXPECT_EQ(window_with_id(windows, -7), &windows[1]);
  EXPECT_EQ(window_with_id(windows, 7), nullptr);
  EXPECT_EQ(window_of_process(windows, 10), &windows[0]);
  EXPECT_EQ(window_of_process(windows, 11), &windows[2]);
  EXPECT_EQ(window_of_process(windows, -10), nullptr);
}

// A password manager's windows are kept clear whatever their layer or size, and only theirs.
TEST(ListWindowsTest, PasswordManagerAreasAreEveryWindowOfOne) {
  const std::string scene = "{" + std::string(kApps) + R"(, "windows": [)" +
                            window(R"("kCGWindowNumber": 1, "kCGWindowOwnerPID": 30)") + "," +
                            window(R"("kCGWindowNumber": 2, "kCGWindowOwnerPID": 30,
                                      "kCGWindowLayer": 25, "kCGWindowBounds":
                                      {"X": 200, "Y": 300, "Width": 7.5, "Height": 8})") +
                            "," + window(R"("kCGWindowNumber": 3)") + "]}";
  test::SimulatedAgent agent(scene);
  const auto displays = list_displays(agent.context().platform.window_server);
  EXPECT_TRUE(read_window_list(agent.context(), displays).password_manager_areas.empty());
  configure(agent.context(), {"com.pm"});
  const WindowList list = read_window_list(agent.context(), displays);
  ASSERT_EQ(list.password_manager_areas.size(), 2u);
  EXPECT_EQ(list.password_manager_areas[0].bundle_id, "com.pm");
  EXPECT_EQ(list.password_manager_areas[0].visible, (Rect{10, 10, 100, 100}));
  EXPECT_EQ(list.password_manager_areas[1].visible, (Rect{200, 300, 7.5, 8}));
  ASSERT_EQ(list.windows.size(), 1u);
  EXPECT_EQ(list.windows[0].id, 3);
}

}  // namespace
}  // namespace ombrix::desktop
