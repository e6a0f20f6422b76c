#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ax_tree.h"
#include "desktop/attributes/attributes.h"

namespace ombrix::desktop::testing {
namespace {

using std::chrono::steady_clock;

// The titles of the listed elements, read back through the references in list order.
std::vector<std::string> titles_of_references(sim::SimulatedMac& mac, const Walked& walked) {
  std::vector<std::string> titles;
  for (const ElementHandle& reference : walked.references) {
    titles.push_back(read_text_attribute(mac, reference, "AXTitle").value_or("?"));
  }
  return titles;
}

std::vector<std::string> labels_of_elements(const Walked& walked) {
  std::vector<std::string> labels;
  for (const ListedElement& element : walked.collection.elements) {
    labels.push_back(element.label.value_or("?"));
  }
  return labels;
}

TEST(Walk, PreOrderWithIdsMatchingReferences) {
  sim::SimulatedMac mac{sim::Scene{}};
  // root(A) -> [group -> [B -> [C]], D]; the group is not listed but its subtree is.
  sim::SimElement& a = add_button(mac, "A");
  sim::SimElement& group = add_node(mac, {{"AXRole", "AXGroup"}});
  sim::SimElement& b = add_button(mac, "B");
  sim::SimElement& c = add_button(mac, "C");
  sim::SimElement& d = add_button(mac, "D");
  set_children(a, {&group, &d});
  set_children(group, {&b});
  set_children(b, {&c});

  const Walked walked = walk(mac, a, default_options());
  const std::vector<std::string> order{"A", "B", "C", "D"};
  EXPECT_EQ(labels_of_elements(walked), order);
  EXPECT_EQ(titles_of_references(mac, walked), order);
  for (std::size_t i = 0; i < walked.collection.elements.size(); ++i) {
    EXPECT_EQ(walked.collection.elements[i].id, i + 1);
  }
  EXPECT_FALSE(walked.collection.truncated);
}

TEST(Walk, ChildrenThatAreNotElementsAreSkipped) {
  sim::SimulatedMac mac{sim::Scene{}};
  sim::SimElement& root = add_node(mac, {{"AXRole", "AXGroup"}});
  sim::SimElement& unreadable = add_node(mac, {{"AXRole", "AXGroup"}});
  sim::SimElement& mistyped = add_node(mac, {{"AXRole", "AXGroup"}, {"AXChildren", "none"}});
  sim::SimElement& ok = add_button(mac, "ok");
  unreadable.copy_errors.emplace("AXChildren", kAxCannotComplete);
  root.attributes.set("AXChildren", PlatformArray{"text", sim::Scene::ref(unreadable), true,
                                                  sim::Scene::ref(mistyped), sim::Scene::ref(ok)});
  set_children(ok, {});

  const Walked walked = walk(mac, root, default_options());
  EXPECT_EQ(labels_of_elements(walked), std::vector<std::string>{"ok"});
  EXPECT_FALSE(walked.collection.truncated);
}

// top -> [groups down to the button "deep" at `depth`, the button "late" at depth 1].
sim::SimElement& deep_tree(sim::SimulatedMac& mac, int depth) {
  sim::SimElement* below = &add_button(mac, "deep");
  for (int level = depth - 1; level >= 1; --level) {
    sim::SimElement& group = add_node(mac, {{"AXRole", "AXGroup"}});
    set_children(group, {below});
    below = &group;
  }
  sim::SimElement& top = add_node(mac, {{"AXRole", "AXGroup"}});
  set_children(top, {below, &add_button(mac, "late")});
  return top;
}

TEST(Walk, LimitsAndTruncation) {
  struct Case {
    std::string name;
    int depth;  // depth of the deep button
    std::uint64_t max_elements;
    std::vector<std::string> expected;
    bool truncated;
  };
  const Case cases[] = {
      {"depth 40 is walked", 40, 300, {"deep", "late"}, false},
      {"depth 41 ends the whole walk", 41, 300, {}, true},
      {"maxElements 0", 3, 0, {}, true},
      {"ends exactly at maxElements", 3, 2, {"deep", "late"}, false},
      {"one more visit after maxElements", 3, 1, {"deep"}, true},
  };
  for (const Case& c : cases) {
    sim::SimulatedMac mac{sim::Scene{}};
    sim::SimElement& top = deep_tree(mac, c.depth);
    WalkOptions options = default_options();
    options.max_elements = c.max_elements;
    const Walked walked = walk(mac, top, options);
    EXPECT_EQ(labels_of_elements(walked), c.expected) << c.name;
    EXPECT_EQ(walked.collection.truncated, c.truncated) << c.name;
    EXPECT_EQ(walked.references.size(), walked.collection.elements.size()) << c.name;
  }
}

TEST(Walk, DeadlineIsTestedAtEachVisitAndStrictly) {
  // The clock advances one second per visit; the walk starts at second 0.
  struct Case {
    std::string name;
    std::chrono::nanoseconds budget;
    std::vector<std::string> expected;
    bool truncated;
  };
  const Case cases[] = {
      {"late at the third visit", kWalkTimeBudget, {"1", "2"}, true},
      {"on time at the deadline itself", std::chrono::seconds(4), {"1", "2", "3", "4"}, true},
      {"never late", std::chrono::seconds(5), {"1", "2", "3", "4", "5"}, false},
      {"late at the first visit", std::chrono::nanoseconds(-1), {}, true},
  };
  for (const Case& c : cases) {
    sim::SimulatedMac mac{sim::Scene{}};
    sim::SimElement& root = add_button(mac, "1");
    set_children(root, {&add_button(mac, "2"), &add_button(mac, "3"), &add_button(mac, "4"),
                        &add_button(mac, "5")});
    const steady_clock::time_point start{};
    int visits = 0;
    WalkOptions options = default_options();
    options.deadline = start + c.budget;
    options.clock = [&] { return start + std::chrono::seconds(++visits); };

    const Walked walked = walk(mac, root, options);
    EXPECT_EQ(labels_of_elements(walked), c.expected) << c.name;
    EXPECT_EQ(walked.collection.truncated, c.truncated) << c.name;
  }
  EXPECT_EQ(walk_deadline(steady_clock::time_point{}) - steady_clock::time_point{},
            std::chrono::milliseconds(2500));
}

TEST(PrepareApp, PicksTheRootAndAsksForTheTree) {
  struct Case {
    std::string name;
    bool focused;
    bool main;
    std::string expected_root;
    bool root_is_window;
  };
  const Case cases[] = {
      {"focused window", true, true, "focused", true},
      {"main window", false, true, "main", true},
      {"application itself", false, false, "app", false},
  };
  for (const Case& c : cases) {
    sim::SimulatedMac mac{sim::Scene{}};
    sim::SimElement& app_element = add_node(mac, {{"AXRole", "AXApplication"}, {"AXTitle", "app"}});
    mac.scene().add_app(kAppPid).ax = &app_element;
    if (c.focused) {
      app_element.attributes.set("AXFocusedWindow",
                                 sim::Scene::ref(add_node(mac, {{"AXTitle", "focused"}})));
    }
    if (c.main) {
      app_element.attributes.set("AXMainWindow",
                                 sim::Scene::ref(add_node(mac, {{"AXTitle", "main"}})));
    }

    std::optional<PreparedApp> app = prepare_app_for_collection(mac, kAppPid);
    ASSERT_TRUE(app) << c.name;
    EXPECT_EQ(read_text_attribute(mac, app->root, "AXTitle"), c.expected_root) << c.name;
    EXPECT_EQ(app->root_is_window, c.root_is_window) << c.name;
  }
}

TEST(PrepareApp, WindowAttributesThatAreNotElementsFallThrough) {
  sim::SimulatedMac mac{sim::Scene{}};
  sim::SimElement& app_element = add_node(mac, {{"AXRole", "AXApplication"}});
  app_element.attributes.set("AXFocusedWindow", "not an element");
  app_element.attributes.set("AXMainWindow", sim::Scene::ref(add_node(mac, {{"AXTitle", "main"}})));
  mac.scene().add_app(kAppPid).ax = &app_element;

  std::optional<PreparedApp> app = prepare_app_for_collection(mac, kAppPid);
  ASSERT_TRUE(app);
  EXPECT_EQ(read_text_attribute(mac, app->root, "AXTitle"), "main");
}

}  // namespace
}  // namespace ombrix::desktop::testing
