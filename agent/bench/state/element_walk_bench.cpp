// The element walk on an application-like tree of 50,000 nodes, read in one batched round
// trip per node against the one-by-one reads as the baseline, both measured in each run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "adapters/simulated_mac/simulated_mac.h"
#include "desktop/ax/element_collection.h"

namespace ombrix::desktop {
namespace {

using std::chrono::steady_clock;

constexpr int kTreeNodes = 50'000;
constexpr Rect kDisplay{0, 0, 2560, 1600};
constexpr std::chrono::microseconds kRoundTripLatency{100};

// A window of nested groups, eight children each, whose leaves are the controls and texts of
// a typical app, all on screen; nearly three in five nodes are listed.
sim::SimElement& build_app_tree(sim::SimulatedMac& mac) {
  sim::Scene& scene = mac.scene();
  std::vector<sim::SimElement*> nodes;
  const auto add = [&](std::string role, std::size_t index) -> sim::SimElement& {
    sim::SimElement& node = scene.add_element();
    node.pid = 1;
    const double x = static_cast<double>(index % 64) * 40;
    const double y = static_cast<double>(index / 64 % 50) * 32;
    node.attributes.set("AXRole", std::move(role));
    node.attributes.set("AXPosition", Point{x, y});
    node.attributes.set("AXSize", Size{120, 24});
    nodes.push_back(&node);
    return node;
  };
  static const char* const kLeafRoles[] = {"AXButton", "AXStaticText", "AXTextField",
                                           "AXImage",  "AXCell",       "AXStaticText"};
  sim::SimElement& root = add("AXWindow", 0);
  root.attributes.set("AXTitle", "Document");
  std::vector<sim::SimElement*> level{&root};
  std::size_t next = 1;
  // Groups fan out by eight until the leaves fill the tree.
  while (next < kTreeNodes) {
    std::vector<sim::SimElement*> below;
    for (sim::SimElement* parent : level) {
      PlatformArray children;
      for (int k = 0; k < 8 && next < kTreeNodes; ++k, ++next) {
        const bool group = next * 8 + 1 < kTreeNodes;
        sim::SimElement& child = add(group ? "AXGroup" : kLeafRoles[next % 6], next);
        if (next % 3 == 0) child.attributes.set("AXTitle", "Item " + std::to_string(next));
        if (next % 4 == 0) child.attributes.set("AXValue", "Value " + std::to_string(next));
        if (next % 5 == 0) child.attributes.set("AXEnabled", next % 10 != 0);
        children.emplace_back(sim::Scene::ref(child));
        below.push_back(&child);
      }
      parent->attributes.set("AXChildren", std::move(children));
    }
    level = std::move(below);
  }
  return root;
}

struct Run {
  int visits = 0;
  std::uint64_t round_trips = 0;
  std::size_t listed = 0;
};

// One walk, by default of the whole tree with no element limit. With a latency, time is simulated:
// the clock reads the round trips so far times the latency, so nothing sleeps.
Run walk(sim::SimulatedMac& mac, sim::SimElement& root, AttributeReading reading,
         std::chrono::microseconds latency,
         std::uint64_t max_elements = std::numeric_limits<std::uint64_t>::max()) {
  Run run;
  mac.reset_round_trips();
  const steady_clock::time_point start{};
  WalkOptions options;
  options.visible = kDisplay;
  options.max_elements = max_elements;
  options.deadline = latency.count() > 0 ? walk_deadline(start) : steady_clock::time_point::max();
  options.reading = reading;
  options.clock = [&] {
    ++run.visits;
    return start + latency * static_cast<std::int64_t>(mac.round_trips());
  };
  std::vector<ElementHandle> references;
  ElementCollection collection;
  collect_elements(mac, sim::Scene::ref(root), options, references, collection);
  run.round_trips = mac.round_trips();
  run.listed = references.size();
  return run;
}

double per_node(const Run& run) {
  return static_cast<double>(run.round_trips) / static_cast<double>(run.visits);
}

void BM_RoundTripsPerVisitedNode(benchmark::State& state) {
  sim::SimulatedMac mac{sim::Scene{}};
  sim::SimElement& root = build_app_tree(mac);
  Run batched, one_by_one;
  for (auto _ : state) {
    batched = walk(mac, root, AttributeReading::kBatched, {});
    one_by_one = walk(mac, root, AttributeReading::kOneByOne, {});
  }
  state.counters["batched"] = per_node(batched);
  state.counters["one_by_one"] = per_node(one_by_one);
  state.counters["ratio"] = per_node(one_by_one) / per_node(batched);
  state.counters["listed"] = static_cast<double>(batched.listed);
}
BENCHMARK(BM_RoundTripsPerVisitedNode)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NodesVisitedWithinBudget(benchmark::State& state) {
  sim::SimulatedMac mac{sim::Scene{}};
  sim::SimElement& root = build_app_tree(mac);
  Run batched, one_by_one;
  for (auto _ : state) {
    batched = walk(mac, root, AttributeReading::kBatched, kRoundTripLatency);
    one_by_one = walk(mac, root, AttributeReading::kOneByOne, kRoundTripLatency);
  }
  // The visit that finds the deadline passed reads nothing; it is not counted.
  const auto visited = [](const Run& run) { return static_cast<double>(run.visits - 1); };
  state.counters["batched"] = visited(batched);
  state.counters["one_by_one"] = visited(one_by_one);
  state.counters["ratio"] = visited(batched) / visited(one_by_one);
}
BENCHMARK(BM_NodesVisitedWithinBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

// Zero latency. With the default element limit a walk stops after a few hundred nodes, as a
// state command does; without one it lists tens of thousands of elements, and freeing them
// between runs makes the allocator hand memory back and fault it in again.
void BM_CpuPerVisitedNode(benchmark::State& state) {
  const auto reading = static_cast<AttributeReading>(state.range(0));
  const auto max_elements = state.range(1) > 0 ? static_cast<std::uint64_t>(state.range(1))
                                               : std::numeric_limits<std::uint64_t>::max();
  sim::SimulatedMac mac{sim::Scene{}};
  sim::SimElement& root = build_app_tree(mac);
  double visits = 0;
  for (auto _ : state) visits += walk(mac, root, reading, {}, max_elements).visits;
  state.counters["per_node"] =
      benchmark::Counter(visits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(reading == AttributeReading::kBatched ? "batched" : "one_by_one");
}
BENCHMARK(BM_CpuPerVisitedNode)
    ->ArgNames({"reading", "max_elements"})
    ->ArgsProduct({{static_cast<int>(AttributeReading::kBatched),
                    static_cast<int>(AttributeReading::kOneByOne)},
                   {static_cast<int>(kDefaultMaxElements), 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrix::desktop
