#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "adapters/simulated_mac/simulated_platform.h"
#include "ax_tree.h"
#include "desktop/ax/element_references.h"
#include "random_tree.h"

namespace ombrix::desktop::testing {
namespace {

// Whatever mix of state commands (walking or not, cut short or not, either reading) and
// element lookups runs, the simulated Mac sees exactly the snapshot's references held
// between requests, and nothing once the snapshot is emptied.
TEST(SnapshotOwnership, HoldsExactlyItsListedElements) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    sim::SimulatedPlatform platform{sim::Scene{}};
    sim::SimulatedMac& mac = platform.mac();
    sim::SimElement& window = RandomTree(seed).build(mac, 60, seed % 2 == 0);
    add_app_with_window(mac, window);
    AgentContext context{platform.platform(), {}, {}, {}};
    std::mt19937 random(seed);

    for (int request = 0; request < 40; ++request) {
      const std::string where =
          "seed " + std::to_string(seed) + ", request " + std::to_string(request);
      switch (random() % 4) {
        case 0:
        case 1: {
          const auto number = replace_snapshot(context, kAppPid);
          EXPECT_EQ(mac.live_elements(), 0) << where;
          std::optional<PreparedApp> app = prepare_app_for_collection(mac, kAppPid);
          ASSERT_TRUE(app) << where;
          WalkOptions options = default_options(random() % 2 == 0 ? AttributeReading::kBatched
                                                                  : AttributeReading::kOneByOne);
          options.max_elements = random() % 30;
          const auto start = std::chrono::steady_clock::time_point{};
          const int late_at = static_cast<int>(random() % 80);
          int visits = 0;
          options.deadline = start + std::chrono::seconds(late_at);
          options.clock = [&] { return start + std::chrono::seconds(++visits); };
          ElementCollection collection;
          collect_elements(mac, app->root, options, context.snapshot.elements, collection);
          EXPECT_EQ(context.snapshot.number, number) << where;
          break;
        }
        case 2:
          replace_snapshot(context, 0);
          break;
        default: {
          const auto number = static_cast<std::int64_t>(context.snapshot.number);
          const auto element = static_cast<std::int64_t>(random() % 8);
          resolve_element(context, element, number);
          resolve_point(context, ElementTarget{element, number});
          break;
        }
      }
      EXPECT_EQ(mac.live_elements(), static_cast<long>(context.snapshot.elements.size())) << where;
    }
    replace_snapshot(context, 0);
    EXPECT_EQ(mac.live_elements(), 0) << "seed " << seed;
    EXPECT_EQ(mac.live_applications(), 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace ombrix::desktop::testing
