#include <gtest/gtest.h>

#include <limits>

#include "desktop/windows/display_list.h"
#include "json/writer.h"

namespace ombrix::desktop {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DisplayJsonTest, RoundsBoundsAndWritesTheScale) {
  struct Case {
    const char* name;
    DisplayInfo display;
    const char* expected;
  };
  const Case cases[] = {
      {"Retina main display",
       {1, {0, 0, 1512, 982}, 3024, true},
       R"({"height":982,"id":1,"main":true,"scale":2.0,"width":1512,"x":0,"y":0})"},
      {"halves round away from zero",
       {7, {10.5, -10.5, 1920.4, 1080.5}, 1920.4, false},
       R"({"height":1081,"id":7,"main":false,"scale":1.0,"width":1920,"x":11,"y":-11})"},
      {"no width: scale 1",
       {2, {0, 0, 0, 100}, 500, false},
       R"({"height":100,"id":2,"main":false,"scale":1.0,"width":0,"x":0,"y":0})"},
      {"infinite pixel width: scale null",
       {3, {0, 0, 100, 100}, kInf, false},
       R"({"height":100,"id":3,"main":false,"scale":null,"width":100,"x":0,"y":0})"},
      {"NaN bounds write 0 and saturate",
       {4294967295u, {kNaN, 1e300, -1e300, 5}, kNaN, false},
       R"({"height":5,"id":4294967295,"main":false,"scale":1.0,"width":-9223372036854775808,)"
       R"("x":0,"y":9223372036854775807})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::to_compact_string(display_json(c.display)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ombrix::desktop
