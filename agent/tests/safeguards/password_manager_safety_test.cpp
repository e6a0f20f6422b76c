// Randomized scenes and actions: whatever the request, no input reaches a
// password manager. Checked against the simulated Mac's log, not against
// what the handlers answered.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/input/keyboard_actions.h"
#include "desktop/input/pointer_actions.h"
#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

struct Window {
  int pid;
  int number;
  double x, y, width, height;
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

struct RandomScene {
  std::vector<int> pids;
  std::set<int> password_managers;
  std::optional<int> frontmost;
  std::vector<Window> windows;  // front to back

  // Owner of the frontmost window containing the point.
  std::optional<int> owner_at(double px, double py) const {
    for (const Window& w : windows) {
      if (w.contains(px, py)) return w.pid;
    }
    return std::nullopt;
  }
  bool over_password_manager(double px, double py) const {
    const std::optional<int> owner = owner_at(px, py);
    return owner && password_managers.contains(*owner);
  }

  std::string json() const {
    std::string out =
        R"({"displays":[{"id":1,"bounds":[0,0,1000,800],"pixelWidth":1000,"main":true}],"windows":[)";
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const Window& w = windows[i];
      if (i) out += ",";
      out += R"({"kCGWindowLayer":0,"kCGWindowOwnerPID":)" + std::to_string(w.pid) +
             R"(,"kCGWindowNumber":)" + std::to_string(w.number) + R"(,"kCGWindowBounds":{"X":)" +
             std::to_string(w.x) + R"(,"Y":)" + std::to_string(w.y) + R"(,"Width":)" +
             std::to_string(w.width) + R"(,"Height":)" + std::to_string(w.height) + "}}";
    }
    out += R"(],"apps":[)";
    for (std::size_t i = 0; i < pids.size(); ++i) {
      if (i) out += ",";
      out += R"({"pid":)" + std::to_string(pids[i]) + R"(,"name":"App)" + std::to_string(pids[i]) +
             R"(","bundleId":"com.example.app)" + std::to_string(pids[i]) + R"("})";
    }
    out += R"(],"frontmost":)" + (frontmost ? std::to_string(*frontmost) : "null") + "}";
    return out;
  }
};

class PasswordManagerSafetyTest : public SimFixture {};

// A fresh seed each run, or the one in OMBRIX_TEST_SEED to replay a failure.
std::optional<unsigned> test_seed() {
  const char* given = std::getenv("OMBRIX_TEST_SEED");
  if (given == nullptr || *given == '\0') return std::random_device{}();
  unsigned seed = 0;
  const char* end = given + std::strlen(given);
  const auto [stop, error] = std::from_chars(given, end, seed);
  if (error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

TEST_F(PasswordManagerSafetyTest, NoInputEverReachesAPasswordManager) {
  const std::optional<unsigned> chosen = test_seed();
  ASSERT_TRUE(chosen) << "OMBRIX_TEST_SEED must be an unsigned 32-bit number";
  const unsigned seed = *chosen;
  SCOPED_TRACE("seed " + std::to_string(seed) +
               " (replay with OMBRIX_TEST_SEED=" + std::to_string(seed) + ")");
  std::mt19937 random(seed);
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<>(low, high)(random);
  };
  auto chance = [&](int percent) { return uniform(1, 100) <= percent; };

  int refused = 0;
  int performed = 0;
  for (int round = 0; round < 400; ++round) {
    RandomScene s;
    const int apps = uniform(2, 4);
    for (int i = 0; i < apps; ++i) s.pids.push_back(100 + i);
    for (int pid : s.pids) {
      if (chance(40)) s.password_managers.insert(pid);
    }
    if (chance(90)) s.frontmost = s.pids[static_cast<std::size_t>(uniform(0, apps - 1))];
    for (int i = 0, n = uniform(1, 5); i < n; ++i) {
      s.windows.push_back(
          Window{s.pids[static_cast<std::size_t>(uniform(0, apps - 1))], 1000 + i,
                 static_cast<double>(uniform(0, 700)), static_cast<double>(uniform(0, 500)),
                 static_cast<double>(uniform(50, 400)), static_cast<double>(uniform(50, 300))});
    }
    load(s.json());
    for (int pid : s.password_managers) {
      context().password_managers.insert("com.example.app" + std::to_string(pid));
    }

    auto point = [&] {
      return PointTarget{static_cast<double>(uniform(0, 999)),
                         static_cast<double>(uniform(0, 799))};
    };
    std::optional<WindowTarget> background;
    if (chance(40)) {
      const Window& w =
          s.windows[static_cast<std::size_t>(uniform(0, static_cast<int>(s.windows.size()) - 1))];
      background = WindowTarget{w.pid, static_cast<std::uint32_t>(w.number)};
    }

    Outcome outcome;
    const int kind = uniform(0, 4);
    const bool is_drag = kind == 2;
    switch (kind) {
      case 0:
        outcome = desktop::click(context(),
                                 ClickCommand{point(),
                                              chance(50) ? Button::kLeft : Button::kRight,
                                              static_cast<std::uint8_t>(uniform(1, 3)),
                                              background,
                                              {}},
                                 counting_pause());
        break;
      case 1:
        outcome = desktop::scroll(
            context(), ScrollCommand{point(), uniform(-5, 5), uniform(-5, 5), background, {}},
            counting_pause());
        break;
      case 2: {
        const PointTarget from = point();
        const PointTarget to = point();
        outcome = desktop::drag(
            context(), DragCommand{from.x, from.y, to.x, to.y, background, std::nullopt, {}},
            counting_pause());
        break;
      }
      case 3:
        outcome =
            desktop::key(context(), KeyCommand{"a", {"command"}, background}, counting_pause());
        break;
      default:
        outcome = desktop::type(context(), TypeCommand{"x\ny", background}, counting_pause());
        break;
    }

    const std::vector<json::Object> posted = events();
    if (!outcome.ok()) {
      ++refused;
      // Only a drag is refused part of the way, where its path meets a password manager's
      // window; it lets go where it began.
      if (!is_drag) {
        EXPECT_TRUE(posted.empty()) << text(outcome);
      }
      if (posted.empty()) continue;
    } else {
      ++performed;
    }
    const bool frontmost_is_manager = s.frontmost && s.password_managers.contains(*s.frontmost);
    for (std::size_t i = 0; i < posted.size(); ++i) {
      const json::Object& event = posted[i];
      const std::int64_t type = integer(event, "type");
      const double x = event.find("x")->to_double();
      const double y = event.find("y")->to_double();
      SCOPED_TRACE(s.json() + "\nevent " + std::to_string(i) + ": " + pointer_text(event));
      if (event.find("pid")) {
        EXPECT_FALSE(s.password_managers.contains(static_cast<int>(integer(event, "pid"))));
      }
      const bool keyboard = type == 10 || type == 11;
      if (keyboard && event.find("tap")) {
        EXPECT_FALSE(frontmost_is_manager);
      }
      // Moves, button presses and releases, drag steps and wheel events.
      const bool lands = (type >= 1 && type <= 6) || type == 22;
      if (lands) {
        EXPECT_FALSE(s.over_password_manager(x, y));
      }
    }
  }
  // Both kinds of outcome occurred often enough for the test to mean something.
  EXPECT_GT(refused, 40);
  EXPECT_GT(performed, 40);
}

}  // namespace
}  // namespace ombrix::actions_test
