#include "desktop/attributes/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/writer.h"

namespace ombrix::desktop {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(RoundCoordinate, RoundsHalfAwayFromZeroAndSaturates) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {-0.5, -1},
      {2.4999999999999996, 2},
      {0.49999999999999994, 0},
      {-0.0, 0},
      {-1439.5, -1440},
      {9223372036854774784.0, 9223372036854774784},  // largest double below 2^63
      {9223372036854775808.0, kMax},
      {-9223372036854775808.0, kMin},  // -2^63 fits exactly
      {1e300, kMax},
      {-1e300, kMin},
      {inf, kMax},
      {-inf, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_coordinate(c.value), c.expected) << c.value;
  }
}

TEST(FrameJson, WritesRoundedMembersInKeyOrder) {
  const Rect frame{10.5, -20.5, 100.49, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(json::to_compact_string(frame_json(frame)),
            R"({"height":0,"width":100,"x":11,"y":-21})");
}

}  // namespace
}  // namespace ombrix::desktop
