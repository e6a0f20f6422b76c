#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ombrix::json {
namespace {

TEST(ObjectTest, KeepsMembersInByteOrderWhateverTheInsertionOrder) {
  Object o;
  o.set("ok", true);
  o.set("id", 7);
  o.set("error", nullptr);
  o.set("\xC3\xA9", 1);  // non-ASCII sorts after ASCII as bytes
  o.set("Z", 2);
  std::vector<std::string> names;
  for (const auto& [name, value] : o) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Z", "error", "id", "ok", "\xC3\xA9"}));
}

TEST(ObjectTest, StoringAPresentNameReplacesItsValue) {
  Object o;
  o.set("a", 1);
  o.set("a", "two");
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(*o.find("a"), Value("two"));
  EXPECT_TRUE(o.erase("a"));
  EXPECT_FALSE(o.erase("a"));
  EXPECT_EQ(o.find("a"), nullptr);
}

TEST(ValueTest, IntegersAreNormalisedToTheNumberKinds) {
  EXPECT_EQ(Value(5).kind(), Value::Kind::kUnsigned);
  EXPECT_EQ(Value(std::int64_t{0}).kind(), Value::Kind::kUnsigned);
  EXPECT_EQ(Value(-1).kind(), Value::Kind::kSigned);
  EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).as_unsigned(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::min()).as_signed(),
            std::numeric_limits<std::int64_t>::min());
}

TEST(ValueTest, NonFiniteDoublesAreStoredAsNull) {
  EXPECT_TRUE(Value(std::nan("")).is_null());
  EXPECT_TRUE(Value(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(Value(-std::numeric_limits<double>::infinity()).is_null());
  EXPECT_EQ(Value(-0.0).kind(), Value::Kind::kDouble);
}

}  // namespace
}  // namespace ombrix::json
