#include "desktop/safeguards/guard.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/safeguards/password_managers.h"
#include "simulated_agent.h"

namespace ombrix::desktop {
namespace {

// Harmless (10) owns the window at x 200..300, Vault (20) the one at 0..100
// with a layer-25 overlay of Vault at 400..500 above Harmless's window there.
// App 30 is a password manager with no name.
constexpr std::string_view kScene = R"json({
  "apps": [
    {"pid": 10, "name": "Harmless", "bundleId": "com.example.harmless"},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"},
    {"pid": 30, "name": null, "bundleId": "com.example.nameless"},
    {"pid": 40, "name": "Keys", "bundleId": null}
  ],
  "windows": [
    {"kCGWindowLayer": 25, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 3,
     "kCGWindowBounds": {"X": 400, "Y": 0, "Width": 100, "Height": 100}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 1,
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 100, "Height": 100}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 2,
     "kCGWindowBounds": {"X": 200, "Y": 0, "Width": 300, "Height": 100}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 4,
     "kCGWindowBounds": {"X": 0, "Y": 200, "Width": 100, "Height": 100}}
  ],
  "frontmost": 10
})json";

constexpr Point kOverVault{50, 50};
constexpr Point kOverHarmless{250, 50};
constexpr Point kOverVaultOverlay{450, 50};
constexpr Point kOverNameless{50, 250};
constexpr Point kOverNothing{50, 150};

struct GuardCase {
  std::string name;
  std::optional<Pid> frontmost;
  std::optional<Point> point;
  std::optional<Pid> pid;
  std::optional<AgentError> expected;
};

const AgentError kVaultRefusal{ErrorCode::kPasswordManager, "Vault is a password manager"};

// Names the case in test listings, so that test names stay the same from build to build.
void PrintTo(const GuardCase& c, std::ostream* out) {
  *out << c.name;
}

class GuardTest : public testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, ChecksTargetAndPointApplications) {
  const GuardCase& c = GetParam();
  test::SimulatedAgent agent(kScene);
  configure(agent.context(), {"com.example.vault", "com.example.nameless"});
  agent.mac().scene().frontmost = c.frontmost;

  EXPECT_EQ(guard_action(agent.context(), c.point, c.pid), c.expected);
  EXPECT_EQ(agent.mac().live_applications(), 0);
  EXPECT_EQ(agent.mac().live_elements(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GuardTest,
    testing::Values(
        GuardCase{"HarmlessFrontmost", 10, std::nullopt, std::nullopt, std::nullopt},
        GuardCase{"PasswordManagerFrontmost", 20, std::nullopt, std::nullopt, kVaultRefusal},
        GuardCase{"NoFrontmost", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        GuardCase{"GivenProcessReplacesFrontmost", 20, std::nullopt, 10, std::nullopt},
        GuardCase{"GivenProcessIsPasswordManager", 10, std::nullopt, 20, kVaultRefusal},
        GuardCase{"UnknownProcessPasses", 20, std::nullopt, 99, std::nullopt},
        GuardCase{"UnknownProcessStillChecksPoint", 10, kOverVault, 99, kVaultRefusal},
        GuardCase{"PointOverPasswordManagerWithHarmlessTarget", 10, kOverVault, 10, kVaultRefusal},
        GuardCase{"HarmlessPointWithPasswordManagerTarget", 10, kOverHarmless, 20, kVaultRefusal},
        GuardCase{"PointOverHarmless", 10, kOverHarmless, std::nullopt, std::nullopt},
        GuardCase{"OnlyNormalLayerWindowsOwnThePoint", 10, kOverVaultOverlay, std::nullopt,
                  std::nullopt},
        GuardCase{"PointOverNothing", 10, kOverNothing, std::nullopt, std::nullopt},
        GuardCase{"NamelessPasswordManager", 30, std::nullopt, std::nullopt,
                  AgentError{ErrorCode::kPasswordManager, " is a password manager"}},
        GuardCase{"NamelessUnderPoint", 10, kOverNameless, std::nullopt,
                  AgentError{ErrorCode::kPasswordManager, " is a password manager"}},
        // Both refuse; the target is checked first, so its name is the one given.
        GuardCase{"TargetRefusedBeforePoint", 20, kOverNameless, std::nullopt, kVaultRefusal}));

TEST(Guard, PermissionComesBeforeLockAndLockBeforeApplications) {
  test::SimulatedAgent agent(kScene);
  configure(agent.context(), {"com.example.vault"});
  sim::Scene& scene = agent.mac().scene();
  scene.frontmost = 20;
  scene.set_locked(true);
  scene.accessibility = false;

  EXPECT_EQ(guard_action(agent.context(), kOverVault, std::nullopt),
            (AgentError{ErrorCode::kAccessibilityOff, "Accessibility permission is off"}));
  scene.accessibility = true;
  EXPECT_EQ(guard_action(agent.context(), kOverVault, std::nullopt),
            (AgentError{ErrorCode::kLocked, "This Mac is locked"}));
  scene.set_locked(false);
  EXPECT_EQ(guard_action(agent.context(), kOverVault, std::nullopt), kVaultRefusal);
}

// A window holds its left and top edges, not its right and bottom ones, whether the
// accessibility service or (for an application that does not answer) the window list decides.
TEST(Guard, AWindowHoldsItsLeftAndTopEdgesOnly) {
  struct Case {
    Point point;
    bool refused;
  };
  const Case cases[] = {
      {{0, 0}, true},     {{99.99, 99.99}, true}, {{100, 50}, false},
      {{50, 100}, false}, {{-0.01, 50}, false},   {{50, -0.01}, false},
  };
  for (const bool answers : {true, false}) {
    std::string scene(kScene);
    if (!answers) {
      const std::string vault = R"("bundleId": "com.example.vault")";
      scene.replace(scene.find(vault), vault.size(), vault + R"(, "axDelayMs": "never")");
    }
    test::SimulatedAgent agent(scene);
    sim::ManualClock clock;
    agent.mac().use_clock(clock);
    configure(agent.context(), {"com.example.vault"});
    for (const Case& c : cases) {
      EXPECT_EQ(guard_action(agent.context(), c.point, std::nullopt).has_value(), c.refused)
          << c.point.x << ", " << c.point.y << (answers ? "" : ", Vault silent");
    }
  }
  // The same rule for every rectangle, on both axes.
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_FALSE(r.contains({40, 30}));
  EXPECT_FALSE(r.contains({20, 60}));
  EXPECT_TRUE(r.contains({39.5, 59.5}));
}

TEST(Guard, PasswordManagerSetDecidesAlone) {
  test::SimulatedAgent agent(kScene);
  agent.mac().scene().frontmost = 20;

  // Empty at start: nothing is a password manager.
  EXPECT_EQ(guard_action(agent.context(), kOverVault, 20), std::nullopt);
  // Letter case does not matter (bundle identifiers are ASCII), anything else does.
  configure(agent.context(), {"com.example.vault ", "com.example.vaul", "com.example.vaultt"});
  EXPECT_EQ(guard_action(agent.context(), kOverVault, 20), std::nullopt);
  for (const char* spelling : {"com.example.vault", "COM.EXAMPLE.VAULT", "Com.Example.Vault"}) {
    configure(agent.context(), {spelling});
    EXPECT_EQ(guard_action(agent.context(), std::nullopt, std::nullopt), kVaultRefusal) << spelling;
  }
  // A later configure replaces the set whole.
  configure(agent.context(), {"com.example.harmless"});
  EXPECT_EQ(guard_action(agent.context(), std::nullopt, std::nullopt), std::nullopt);
}

TEST(Guard, MissingBundleIdentifierIsTheEmptyString) {
  test::SimulatedAgent agent(kScene);
  agent.mac().scene().frontmost = 40;
  EXPECT_EQ(guard_action(agent.context(), std::nullopt, std::nullopt), std::nullopt);
  configure(agent.context(), {""});
  EXPECT_EQ(guard_action(agent.context(), std::nullopt, std::nullopt),
            (AgentError{ErrorCode::kPasswordManager, "Keys is a password manager"}));
}

TEST(Guard, TrustedButRefusedByTheFrontmostApplicationIsAccessibilityOff) {
  // The trust check says yes, yet the frontmost application's element answers as it does when
  // the permission is gone (-25211): a stale grant. Other failures say nothing about it.
  constexpr std::string_view kStaleScene = R"json({
    "apps": [
      {"pid": 50, "name": "Stale", "bundleId": "com.example.stale",
       "ax": {"attributes": {"AXRole": "AXApplication"}, "copyError": {"AXRole": -25211}}},
      {"pid": 60, "name": "Busy", "bundleId": "com.example.busy",
       "ax": {"attributes": {"AXRole": "AXApplication"}, "copyError": {"AXRole": -25204}}},
      {"pid": 70, "name": "Safe", "bundleId": "com.example.safe",
       "ax": {"attributes": {"AXRole": "AXApplication"}, "copyError": {"AXRole": -25211}}}
    ]
  })json";
  const AgentError off{ErrorCode::kAccessibilityOff, "Accessibility permission is off"};
  struct Case {
    const char* name;
    std::optional<Pid> frontmost;
    bool locked;
    std::optional<AgentError> expected;
    std::uint64_t reads;
  };
  const Case cases[] = {
      {"refused read", 50, false, off, 1},
      {"before the lock", 50, true, off, 1},
      {"other failure", 60, false, std::nullopt, 1},
      {"no frontmost application", std::nullopt, false, std::nullopt, 0},
      // A password manager is never looked into, so its refusal is the answer.
      {"password manager frontmost", 70, false,
       AgentError{ErrorCode::kPasswordManager, "Safe is a password manager"}, 0},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(kStaleScene);
    configure(agent.context(), {"com.example.safe"});
    agent.mac().scene().frontmost = c.frontmost;
    agent.mac().scene().set_locked(c.locked);
    EXPECT_EQ(guard_action(agent.context(), std::nullopt, std::nullopt), c.expected) << c.name;
    EXPECT_EQ(agent.mac().round_trips(), c.reads) << c.name;
    EXPECT_EQ(agent.mac().live_elements(), 0) << c.name;
  }
}

// Vault's windows reach from the origin to 1e300 in both directions; points beyond the float
// range are looked up at its edge, so they still land in them.
TEST(Guard, PointsBeyondTheFloatRangeAreLookedUpAtItsEdge) {
  constexpr std::string_view kFarScene = R"json({
    "apps": [
      {"pid": 10, "name": "Harmless", "bundleId": "com.example.harmless"},
      {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"}
    ],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 1,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1e300, "Height": 1e300}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 2,
       "kCGWindowBounds": {"X": -1e300, "Y": -1e300, "Width": 1e300, "Height": 1e300}}
    ],
    "frontmost": 10
  })json";
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Point point;
    std::optional<AgentError> expected;
  };
  const Case cases[] = {
      {{1e300, 1e300}, kVaultRefusal}, {{-1e300, -1e300}, kVaultRefusal},
      {{kInf, 1}, kVaultRefusal},      {{-kInf, -kInf}, kVaultRefusal},
      {{kNaN, 1}, std::nullopt},       {{1, kNaN}, std::nullopt},
  };
  test::SimulatedAgent agent(kFarScene);
  configure(agent.context(), {"com.example.vault"});
  for (const Case& c : cases) {
    EXPECT_EQ(guard_action(agent.context(), c.point, std::nullopt), c.expected)
        << c.point.x << ", " << c.point.y;
  }
}

// With neither the element lookup nor the window list nothing shows where a password
// manager's windows are: a running one refuses every point, and only then.
TEST(Guard, PointOfNoKnownOwnerRefusesWhileAPasswordManagerRuns) {
  test::SimulatedAgent agent(kScene);
  agent.mac().scene().windows = std::nullopt;
  configure(agent.context(), {"com.example.vault"});
  EXPECT_EQ(guard_action(agent.context(), Point{1, 1}, std::nullopt), kVaultRefusal);
  configure(agent.context(), {"com.example.gone"});
  EXPECT_EQ(guard_action(agent.context(), Point{1, 1}, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ombrix::desktop
