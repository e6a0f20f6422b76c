#include "protocol/command_members.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "protocol/command_fields.h"

namespace ombrix {
namespace {

template <class Struct, std::size_t count>
void describe(const std::array<fields::Field<Struct>, count>& fields,
              std::vector<MemberDescription>& out) {
  for (const fields::Field<Struct>& field : fields) {
    MemberDescription member;
    member.name = field.name;
    member.kind = field.kind;
    member.required = field.required;
    member.place = field.place;
    if (!field.required) member.default_value = field.default_value();
    member.minimum = field.minimum;
    member.maximum = field.maximum;
    member.greater_than = field.greater_than;
    member.bounds_on_line = field.bounds_on_line;
    member.choices = field.choices;
    out.push_back(std::move(member));
  }
}

template <class Struct>
std::vector<MemberDescription> members_of() {
  std::vector<MemberDescription> members;
  if constexpr (fields::HasTarget<Struct>) {
    describe(fields::kElementTargetFields, members);
    describe(fields::kPointTargetFields, members);
    describe(std::array{fields::kScreenshotField}, members);
  }
  describe(fields::kFieldsOf<Struct>, members);
  return members;
}

template <std::size_t... index>
std::array<std::vector<MemberDescription>, sizeof...(index)> all_members(
    std::index_sequence<index...>) {
  return {members_of<std::variant_alternative_t<index, Command>>()...};
}

}  // namespace

std::span<const MemberDescription> command_members(std::size_t command) {
  static const auto kMembers =
      all_members(std::make_index_sequence<std::variant_size_v<Command>>());
  return kMembers.at(command);
}

std::string_view member_kind_text(MemberKind kind) {
  switch (kind) {
    case MemberKind::kBoolean:
      return "a boolean";
    case MemberKind::kNumber:
      return "f64";
    case MemberKind::kI64:
      return "i64";
    case MemberKind::kI32:
      return "i32";
    case MemberKind::kU32:
      return "u32";
    case MemberKind::kU8:
      return "u8";
    case MemberKind::kCount:
      return "usize";
    case MemberKind::kString:
    case MemberKind::kChoice:
      return "a string";
    case MemberKind::kStrings:
      return "a sequence";
    case MemberKind::kWindowTarget:
      return "struct WindowTarget";
    case MemberKind::kRegion:
      return "struct RegionRect";
  }
  return "a string";  // not reached: every kind is handled above
}

// Bounds that a double cannot hold exactly (the 64-bit kinds' far ends) are left out.
std::optional<double> integer_kind_minimum(MemberKind kind) {
  switch (kind) {
    case MemberKind::kI32:
      return std::numeric_limits<std::int32_t>::min();
    case MemberKind::kU32:
    case MemberKind::kU8:
    case MemberKind::kCount:
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<double> integer_kind_maximum(MemberKind kind) {
  switch (kind) {
    case MemberKind::kI32:
      return std::numeric_limits<std::int32_t>::max();
    case MemberKind::kU32:
      return std::numeric_limits<std::uint32_t>::max();
    case MemberKind::kU8:
      return std::numeric_limits<std::uint8_t>::max();
    default:
      return std::nullopt;
  }
}

}  // namespace ombrix
