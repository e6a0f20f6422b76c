// The published JSON Schema of the line protocol (docs/protocol.schema.json) against the member
// table the agent decodes by: every member of every command with its kind, range, default and
// whether it is required, so the document cannot drift from the decoding.

#include "protocol/command_members.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "protocol/command.h"

namespace ombrix {
namespace {

json::Object read_schema() {
  std::ifstream file(OMBRIX_PROTOCOL_SCHEMA);
  std::stringstream text;
  text << file.rdbuf();
  std::optional<json::Value> schema = json::parse(text.str());
  return schema ? schema->as_object() : json::Object{};
}

std::string compact(const json::Value* value) {
  return value != nullptr ? json::to_compact_string(*value) : "absent";
}

// The JSON Schema type and integer range the line protocol's document gives a kind.
struct KindSchema {
  std::string type;
  std::string minimum = "absent";
  std::string maximum = "absent";
};

KindSchema kind_schema(MemberKind kind) {
  switch (kind) {
    case MemberKind::kBoolean:
      return {"\"boolean\""};
    case MemberKind::kNumber:
      return {"\"number\""};
    case MemberKind::kI64:
      return {"\"integer\"", "-9223372036854775808", "9223372036854775807"};
    case MemberKind::kI32:
      return {"\"integer\"", "-2147483648", "2147483647"};
    case MemberKind::kU32:
      return {"\"integer\"", "0", "4294967295"};
    case MemberKind::kU8:
      return {"\"integer\"", "0", "255"};
    case MemberKind::kCount:
      return {"\"integer\"", "0", "18446744073709551615"};
    case MemberKind::kString:
      return {"\"string\""};
    case MemberKind::kStrings:
      return {"\"array\""};
    case MemberKind::kChoice:
    case MemberKind::kWindowTarget:
      return {"absent"};
    case MemberKind::kRegion:
      return {"\"object\""};
  }
  return {"absent"};
}

std::string whole(double bound) {
  return json::to_compact_string(json::Value(static_cast<std::int64_t>(bound)));
}

TEST(CommandMembers, ThePublishedSchemaDescribesEveryMemberAsTheDecodingTakesIt) {
  const json::Object document = read_schema();
  const json::Value* definitions = document.find("$defs");
  ASSERT_NE(definitions, nullptr) << OMBRIX_PROTOCOL_SCHEMA;
  for (std::size_t command = 0; command < kCommandNames.size(); ++command) {
    const std::string name(kCommandNames[command]);
    const json::Value* request = definitions->as_object().find(name + "Request");
    ASSERT_NE(request, nullptr) << name;
    const json::Object& properties = request->as_object().find("properties")->as_object();
    const json::Array& required = request->as_object().find("required")->as_array();
    const auto listed_required = [&](std::string_view member) {
      for (const json::Value& entry : required) {
        if (entry.as_string() == member) return true;
      }
      return false;
    };
    std::size_t described = 0;
    for (const MemberDescription& member : command_members(command)) {
      const std::string where = name + "." + std::string(member.name);
      const json::Value* property = properties.find(member.name);
      ASSERT_NE(property, nullptr) << where;
      ++described;
      const json::Object& schema = property->as_object();
      KindSchema kind = kind_schema(member.kind);
      if (member.bounds_on_line && member.minimum) kind.minimum = whole(*member.minimum);
      if (member.bounds_on_line && member.maximum) kind.maximum = whole(*member.maximum);
      EXPECT_EQ(compact(schema.find("type")), kind.type) << where;
      EXPECT_EQ(compact(schema.find("minimum")), kind.minimum) << where;
      EXPECT_EQ(compact(schema.find("maximum")), kind.maximum) << where;
      const std::string above = member.greater_than ? whole(*member.greater_than) : "absent";
      EXPECT_EQ(compact(schema.find("exclusiveMinimum")), above) << where;
      const std::string fallback =
          member.default_value ? json::to_compact_string(*member.default_value) : "absent";
      EXPECT_EQ(compact(schema.find("default")), fallback) << where;
      if (member.kind == MemberKind::kChoice) {
        json::Array choices(member.choices.begin(), member.choices.end());
        EXPECT_EQ(compact(schema.find("enum")), json::to_compact_string(json::Value(choices)))
            << where;
      }
      if (member.kind == MemberKind::kWindowTarget) {
        EXPECT_EQ(compact(schema.find("$ref")), "\"#/$defs/background\"") << where;
      }
      // The place is required as a whole form, which the schema says with its own rule.
      const bool required_alone = member.required && member.place == PlaceForm::kNone;
      EXPECT_EQ(listed_required(member.name), required_alone) << where;
    }
    // Nothing but the members, the command's name and the id.
    EXPECT_EQ(properties.size(), described + 2) << name;
  }
}

}  // namespace
}  // namespace ombrix
