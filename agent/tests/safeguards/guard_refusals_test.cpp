// Every pointer and keyboard action runs the guard before its first event: a
// refusal answers with the guard's error and posts nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/input/keyboard_actions.h"
#include "desktop/input/pointer_actions.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

using Action = std::function<Outcome(AgentContext&, const desktop::EventPause&)>;

// Points inside each application's window of kBaseScene.
constexpr PointTarget kOverEditor{10, 10};
constexpr PointTarget kOverVault{510, 10};
constexpr PointTarget kOverBrowser{1010, 10};

Action click_at(PointTarget point, std::optional<WindowTarget> background = std::nullopt) {
  return [=](AgentContext& c, const desktop::EventPause& p) {
    return desktop::click(c, ClickCommand{point, Button::kLeft, 1, background, {}}, p);
  };
}
Action scroll_at(PointTarget point, std::optional<WindowTarget> background = std::nullopt) {
  return [=](AgentContext& c, const desktop::EventPause& p) {
    return desktop::scroll(c, ScrollCommand{point, 0, 1, background, {}}, p);
  };
}
Action drag_between(PointTarget from, PointTarget to,
                    std::optional<WindowTarget> background = std::nullopt) {
  return [=](AgentContext& c, const desktop::EventPause& p) {
    return desktop::drag(c, DragCommand{from.x, from.y, to.x, to.y, background, std::nullopt, {}},
                         p);
  };
}
Action key_press(std::optional<WindowTarget> background = std::nullopt) {
  return [=](AgentContext& c, const desktop::EventPause& p) {
    return desktop::key(c, KeyCommand{"a", {}, background}, p);
  };
}
Action typing(std::optional<WindowTarget> background = std::nullopt) {
  return [=](AgentContext& c, const desktop::EventPause& p) {
    return desktop::type(c, TypeCommand{"hi", background}, p);
  };
}

class GuardRefusalsTest : public SimFixture {};

TEST_F(GuardRefusalsTest, EveryActionRefusesForTheWholeMac) {
  const std::vector<std::pair<const char*, Action>> actions = {
      {"click", click_at(kOverEditor)},
      {"scroll", scroll_at(kOverEditor)},
      {"drag", drag_between(kOverEditor, kOverBrowser)},
      {"key", key_press()},
      {"type", typing()},
  };
  struct Condition {
    const char* name;
    std::function<void(SimFixture&)> set_up;
    std::string answer;
  };
  const Condition conditions[] = {
      {"accessibility off, even while locked",
       [](SimFixture& f) {
         f.scene().accessibility = false;
         f.scene().set_locked(true);
       },
       "accessibility_off: Accessibility permission is off"},
      {"locked", [](SimFixture& f) { f.scene().set_locked(true); }, "locked: This Mac is locked"},
      {"password manager frontmost",
       [](SimFixture& f) {
         f.configure_vault();
         f.scene().frontmost = 20;
       },
       "password_manager: Vault is a password manager"},
  };
  for (const Condition& condition : conditions) {
    for (const auto& [name, action] : actions) {
      SCOPED_TRACE(std::string(condition.name) + " / " + name);
      load(kBaseScene);
      condition.set_up(*this);
      EXPECT_EQ(text(action(context(), counting_pause())), condition.answer);
      EXPECT_TRUE(records().empty());
      EXPECT_TRUE(pauses().empty());
    }
  }
}

TEST_F(GuardRefusalsTest, PasswordManagerAtThePointOrAsTheTarget) {
  const WindowTarget vault{20, 200};
  const WindowTarget browser{30, 300};
  const WindowTarget no_such_process{999, 1};
  struct Case {
    const char* name;
    Action action;
  };
  const Case cases[] = {
      {"click over it", click_at(kOverVault)},
      {"click over it, harmless background", click_at(kOverVault, browser)},
      {"click over it, background of no process", click_at(kOverVault, no_such_process)},
      {"click elsewhere, it is the background", click_at(kOverBrowser, vault)},
      {"scroll over it", scroll_at(kOverVault)},
      {"scroll elsewhere, it is the background", scroll_at(kOverEditor, vault)},
      {"drag starting over it", drag_between(kOverVault, kOverEditor)},
      {"drag ending over it", drag_between(kOverEditor, kOverVault)},
      {"drag ending over it, background", drag_between(kOverBrowser, kOverVault, browser)},
      {"drag between harmless points, it is the background",
       drag_between(kOverEditor, kOverBrowser, vault)},
      {"key to it", key_press(vault)},
      {"type to it", typing(vault)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    configure_vault();
    EXPECT_EQ(text(c.action(context(), counting_pause())),
              "password_manager: Vault is a password manager");
    EXPECT_TRUE(records().empty());
  }
}

TEST_F(GuardRefusalsTest, HarmlessOnlyWhenNotConfigured) {
  const Action actions[] = {click_at(kOverVault), scroll_at(kOverVault),
                            drag_between(kOverVault, kOverVault), key_press(WindowTarget{20, 200})};
  // A host app that spells the identifier in other letters still means that application.
  for (const char* configured : {"", "COM.EXAMPLE.VAULT", "Com.Example.Vault"}) {
    for (const Action& action : actions) {
      SCOPED_TRACE(configured);
      load(kBaseScene);
      if (*configured != '\0') context().password_managers.insert(configured);
      scene().frontmost = 20;
      const bool refused =
          text(action(context(), counting_pause())).rfind("password_manager", 0) == 0;
      EXPECT_EQ(refused, *configured != '\0');
      EXPECT_EQ(events().empty(), refused);
    }
  }
}

TEST_F(GuardRefusalsTest, BackgroundOfNoProcessIsNoRefusal) {
  configure_vault();
  EXPECT_EQ(text(desktop::click(
                context(), ClickCommand{kOverBrowser, Button::kLeft, 1, WindowTarget{999, 1}, {}},
                counting_pause())),
            R"({"at":{"x":1010,"y":10}})");
}

}  // namespace
}  // namespace ombrix::actions_test
