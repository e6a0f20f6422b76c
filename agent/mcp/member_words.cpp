#include "mcp/member_words.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "json/writer.h"

namespace ombrix::mcp {
namespace {

std::string number_words(double number) {
  std::string text = json::format_double(number);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string value_words(const json::Value& value) {
  constexpr std::size_t kLongest = 40;
  switch (value.kind()) {
    case json::Value::Kind::kArray:
      return "an array";
    case json::Value::Kind::kObject:
      return "an object";
    case json::Value::Kind::kString:
      if (value.as_string().size() > kLongest) return "a longer string";
      break;
    default:
      break;
  }
  return json::to_compact_string(value);
}

std::string range_words(const MemberRange& range) {
  if (range.minimum && range.maximum) {
    return "from " + number_words(*range.minimum) + " to " + number_words(*range.maximum);
  }
  if (range.minimum) return number_words(*range.minimum) + " or more";
  if (range.maximum) return "at most " + number_words(*range.maximum);
  return "";
}

bool is_integer_kind(MemberKind kind) {
  switch (kind) {
    case MemberKind::kI64:
    case MemberKind::kI32:
    case MemberKind::kU32:
    case MemberKind::kU8:
    case MemberKind::kCount:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string member_expected(const MemberDescription& member) {
  const MemberRange range = member_range(member);
  std::string bounds = range_words(range);
  if (member.greater_than) bounds = "greater than " + number_words(*member.greater_than);
  const std::string suffix = bounds.empty() ? "" : " " + bounds;
  switch (member.kind) {
    case MemberKind::kBoolean:
      return "true or false";
    case MemberKind::kNumber:
      return "a number" + suffix;
    case MemberKind::kString:
      return "a string";
    case MemberKind::kStrings:
      return "an array of strings";
    case MemberKind::kWindowTarget:
      return "an object with whole numbers `pid` and `windowId`";
    case MemberKind::kRegion:
      return "an object with numbers `x`, `y`, `width` and `height`, the last two greater than 0";
    case MemberKind::kChoice: {
      std::string names;
      for (std::string_view choice : member.choices) {
        names += (names.empty() ? "\"" : ", \"") + std::string(choice) + "\"";
      }
      return "one of " + names;
    }
    default:
      return "a whole number" + suffix;
  }
}

namespace {

// Whether an integer value lies in the range of a 64-bit kind, which a double cannot bound.
bool fits_wide_kind(MemberKind kind, const json::Value& value) {
  if (kind == MemberKind::kCount) return value.kind() == json::Value::Kind::kUnsigned;
  if (kind == MemberKind::kI64) {
    return value.kind() == json::Value::Kind::kSigned ||
           value.as_unsigned() <=
               static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  return true;
}

MemberDescription whole_number(MemberKind kind) {
  MemberDescription member;
  member.kind = kind;
  return member;
}

bool fits(const MemberDescription& member, const json::Value& value) {
  switch (member.kind) {
    case MemberKind::kBoolean:
      return value.is_bool();
    case MemberKind::kString:
      return value.is_string();
    case MemberKind::kChoice:
      return value.is_string() && std::find(member.choices.begin(), member.choices.end(),
                                            value.as_string()) != member.choices.end();
    case MemberKind::kStrings:
      return value.is_array() &&
             std::all_of(value.as_array().begin(), value.as_array().end(),
                         [](const json::Value& item) { return item.is_string(); });
    case MemberKind::kWindowTarget: {
      if (!value.is_object()) return false;
      const json::Value* pid = value.as_object().find("pid");
      const json::Value* window = value.as_object().find("windowId");
      return pid != nullptr && window != nullptr && fits(whole_number(MemberKind::kI32), *pid) &&
             fits(whole_number(MemberKind::kU32), *window);
    }
    case MemberKind::kRegion: {
      if (!value.is_object()) return false;
      const auto number = [&](std::string_view name) -> std::optional<double> {
        const json::Value* part = value.as_object().find(name);
        if (part == nullptr || !part->is_number()) return std::nullopt;
        return part->to_double();
      };
      const auto width = number("width");
      const auto height = number("height");
      return number("x") && number("y") && width && *width > 0 && height && *height > 0;
    }
    default:
      break;
  }
  if (!value.is_number()) return false;
  if (is_integer_kind(member.kind) && !(value.is_integer() && fits_wide_kind(member.kind, value)))
    return false;
  const double number = value.to_double();
  const MemberRange range = member_range(member);
  if (range.minimum && number < *range.minimum) return false;
  if (range.maximum && number > *range.maximum) return false;
  return !member.greater_than || number > *member.greater_than;
}

}  // namespace

MemberRange member_range(const MemberDescription& member) {
  MemberRange range{integer_kind_minimum(member.kind), integer_kind_maximum(member.kind)};
  if (member.minimum)
    range.minimum = std::max(range.minimum.value_or(*member.minimum), *member.minimum);
  if (member.maximum)
    range.maximum = std::min(range.maximum.value_or(*member.maximum), *member.maximum);
  return range;
}

std::string member_facts(const MemberDescription& member,
                         const std::optional<json::Value>& tool_default) {
  // The wide kinds' ranges say nothing a model needs; a u8's does (300 clicks is a mistake).
  MemberRange range{member.minimum, member.maximum};
  if (member.kind == MemberKind::kU8) range = member_range(member);
  std::string facts = member.greater_than ? "greater than " + number_words(*member.greater_than)
                                          : range_words(range);
  const std::optional<json::Value>& default_value =
      tool_default ? tool_default : member.default_value;
  if (default_value) {
    const std::string shown = default_value->is_number() ? number_words(default_value->to_double())
                                                         : json::to_compact_string(*default_value);
    facts += (facts.empty() ? "" : ", ") + std::string("default ") + shown;
  }
  return facts;
}

std::optional<std::string> argument_fault(const MemberDescription& member,
                                          const json::Value& value) {
  if (fits(member, value)) return std::nullopt;
  return "`" + std::string(member.name) + "` must be " + member_expected(member) + ", not " +
         value_words(value);
}

}  // namespace ombrix::mcp
