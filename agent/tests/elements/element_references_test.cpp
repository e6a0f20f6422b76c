#include "desktop/ax/element_references.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "adapters/simulated_mac/simulated_platform.h"
#include "ax_tree.h"

namespace ombrix::desktop::testing {
namespace {

constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();

const AgentError kStale{ErrorCode::kStale, "Element numbers belong to an older screen state"};
const AgentError kNoSuchElement{ErrorCode::kNotFound,
                                "No element with that number in the latest screen state"};
const AgentError kNoPosition{ErrorCode::kNotFound, "That element has no position"};
const AgentError kAppQuit{ErrorCode::kStale, "The app of that screen state has quit"};

// A frontmost application whose window lists `buttons` buttons titled "1", "2", ...
class References : public ::testing::Test {
 protected:
  References() {
    window_ = &add_node(mac(), {{"AXRole", "AXWindow"}});
    app_ = &mac().scene().add_app(kAppPid);
    app_->ax = &add_node(mac(), {{"AXRole", "AXApplication"}});
    app_->ax->attributes.set("AXFocusedWindow", sim::Scene::ref(*window_));
    mac().scene().frontmost = kAppPid;
  }

  sim::SimulatedMac& mac() { return platform_.mac(); }

  void add_buttons(int count) {
    PlatformArray children;
    for (int i = 1; i <= count; ++i) {
      buttons_.push_back(&add_button(mac(), std::to_string(i), 10.0 * i, 20));
      children.emplace_back(sim::Scene::ref(*buttons_.back()));
    }
    window_->attributes.set("AXChildren", std::move(children));
  }

  // Steps 10 and 11 of a state command: a new snapshot, then the walk into it.
  std::uint64_t state(bool collect = true) {
    const std::uint64_t number = replace_snapshot(context_, kAppPid);
    if (collect) {
      std::optional<PreparedApp> app = prepare_app_for_collection(mac(), kAppPid);
      ElementCollection collection;
      collect_elements(mac(), app->root, default_options(), context_.snapshot.elements, collection);
    }
    return number;
  }

  Result<Point> point_of(std::int64_t element, std::int64_t snapshot) {
    return resolve_point(context_, ElementTarget{element, snapshot});
  }

  sim::SimulatedPlatform platform_{sim::Scene{}};
  AgentContext context_{platform_.platform(), {}, {}, {}};
  sim::SimElement* window_ = nullptr;
  sim::SimApp* app_ = nullptr;
  std::vector<sim::SimElement*> buttons_;
};

TEST_F(References, ChecksRunInOrderWithTheirMessages) {
  add_buttons(3);
  state();
  const auto latest = static_cast<std::int64_t>(state());
  ASSERT_EQ(latest, 2);
  struct Case {
    std::string name;
    std::int64_t element;
    std::int64_t snapshot;
    std::optional<AgentError> error;  // none: element `element` resolves
  };
  const Case cases[] = {
      {"first", 1, latest, std::nullopt},
      {"last", 3, latest, std::nullopt},
      {"one past the last", 4, latest, kNoSuchElement},
      {"zero", 0, latest, kNoSuchElement},
      {"negative", -1, latest, kNoSuchElement},
      {"largest", kMaxInt64, latest, kNoSuchElement},
      {"smallest", kMinInt64, latest, kNoSuchElement},
      {"older snapshot", 1, latest - 1, kStale},
      {"newer snapshot", 1, latest + 1, kStale},
      {"negative snapshot", 1, -latest, kStale},
      {"smallest snapshot", 1, kMinInt64, kStale},
      {"stale wins over a bad element", 0, latest - 1, kStale},
  };
  for (const Case& c : cases) {
    const auto element = resolve_element(context_, c.element, c.snapshot);
    const auto point = point_of(c.element, c.snapshot);
    if (c.error) {
      EXPECT_EQ(element.error(), *c.error) << c.name;
      EXPECT_EQ(point.error(), *c.error) << c.name;
    } else {
      const ElementHandle* handle = element.value();
      EXPECT_EQ(read_text_attribute(mac(), *handle, "AXTitle"), std::to_string(c.element))
          << c.name;
      EXPECT_EQ(point.value().x, 10.0 * static_cast<double>(c.element) + 50) << c.name;
    }
  }
}

TEST_F(References, BeforeAnyStateOnlySnapshotZeroMatches) {
  EXPECT_EQ(resolve_element(context_, 1, 0).error(), kNoSuchElement);
  EXPECT_EQ(point_of(1, 0).error(), kNoSuchElement);
  EXPECT_EQ(resolve_element(context_, 1, 1).error(), kStale);
}

TEST_F(References, StateWithoutElementsStillMakesOlderNumbersStale) {
  add_buttons(1);
  const auto first = static_cast<std::int64_t>(state());
  const auto second = static_cast<std::int64_t>(state(false));
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(context_.snapshot.pid, kAppPid);
  EXPECT_EQ(resolve_element(context_, 1, first).error(), kStale);
  EXPECT_EQ(resolve_element(context_, 1, second).error(), kNoSuchElement);
}

TEST_F(References, NoFrontmostAppRecordsPidZero) {
  add_buttons(1);
  state();
  EXPECT_EQ(replace_snapshot(context_, 0), 2U);
  EXPECT_EQ(context_.snapshot.pid, 0);
  EXPECT_TRUE(context_.snapshot.elements.empty());
}

TEST_F(References, PointIsTheCentreOfTheLiveFrame) {
  add_buttons(1);
  const auto number = static_cast<std::int64_t>(state());
  // 100 x 31 at (10, 20).
  EXPECT_EQ(point_of(1, number).value(), (Point{60, 35.5}));

  buttons_[0]->attributes.set("AXPosition", position(-300.25, 1000));
  buttons_[0]->attributes.set("AXSize", size(0.5, 3));
  EXPECT_EQ(point_of(1, number).value(), (Point{-300, 1001.5}));

  buttons_[0]->copy_errors.emplace("AXSize", kAxInvalidElement);
  EXPECT_EQ(point_of(1, number).error(), kNoPosition);
}

TEST_F(References, PointTargetsPassUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Point& p : {Point{-5000, 1e9}, Point{0.25, -0.0}}) {
    EXPECT_EQ(resolve_point(context_, PointTarget{p.x, p.y}).value(), p);
  }
  EXPECT_TRUE(std::isnan(resolve_point(context_, PointTarget{nan, 1}).value().x));
}

TEST_F(References, QuitAppIsStaleForElementsAndTheirPoints) {
  add_buttons(1);
  const auto number = static_cast<std::int64_t>(state());
  app_->terminated = true;
  EXPECT_EQ(resolve_element(context_, 1, number).error(), kAppQuit);
  EXPECT_EQ(point_of(1, number).error(), kAppQuit);
  app_->terminated = false;
  EXPECT_EQ(point_of(1, number).value(), (Point{60, 35.5}));
  // An out-of-range number is reported before the quit.
  EXPECT_EQ(resolve_element(context_, 2, number).error(), kNoSuchElement);
}

}  // namespace
}  // namespace ombrix::desktop::testing
