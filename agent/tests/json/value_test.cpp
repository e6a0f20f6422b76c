#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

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

TEST(ObjectTest, FromMembersSortsByBytesAndKeepsTheLastOfEqualNames) {
  std::vector<Object::Member> members;
  members.emplace_back("b", 1);
  members.emplace_back("\xC3\xA9", 2);
  members.emplace_back("a", 3);
  members.emplace_back("b", 4);
  members.emplace_back("a", 5);
  members.emplace_back("b", 6);
  members.emplace_back("Z", 7);
  const Object o = Object::from_members(std::move(members));
  std::vector<std::pair<std::string, Value>> got(o.begin(), o.end());
  const std::vector<std::pair<std::string, Value>> expected = {
      {"Z", 7}, {"a", 5}, {"b", 6}, {"\xC3\xA9", 2}};
  EXPECT_EQ(got, expected);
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
