#pragma once

// What each command's members are: the one description that the line protocol decodes by and
// that ombrix-mcp writes its input schemas and argument checks from.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "json/value.h"

namespace ombrix {

// A member's JSON kind, as the decoding errors name it.
enum class MemberKind {
  kBoolean,
  kNumber,
  kI64,
  kI32,
  kU32,
  kU8,
  kCount,  // u64
  kString,
  kStrings,
  kChoice,        // one of `choices`, as a string
  kWindowTarget,  // {"pid": i32, "windowId": u32} or [pid, windowId]
  kRegion,        // {"x", "y", "width", "height"}: numbers, all required
};

// Which members of a click or scroll name its place: either both of the element form or both
// of the point form; the element form wins when both are complete.
enum class PlaceForm { kNone, kElement, kPoint };

struct MemberDescription {
  std::string_view name;
  MemberKind kind = MemberKind::kBoolean;
  bool required = false;
  PlaceForm place = PlaceForm::kNone;
  // The value an absent member decodes to; nothing when absence is its own meaning.
  std::optional<json::Value> default_value;
  // Bounds beyond the kind's own range. The decoding checks only the kind; the command checks
  // these where its answer says so (wait, window), and ombrix-mcp checks all of them.
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<double> greater_than;
  // Whether the line protocol holds a request to those bounds too; it passes `quality` to the
  // encoder whatever it is.
  bool bounds_on_line = true;
  std::span<const std::string_view> choices;
};

// The members of the command with index `command` (see kCommandNames), in declared order.
std::span<const MemberDescription> command_members(std::size_t command);

// The kind's name in decoding errors: "a boolean", "f64", "i64", ..., "a string", "a sequence".
std::string_view member_kind_text(MemberKind kind);

// The lowest and highest integer a kind holds; nothing for the non-integer kinds.
std::optional<double> integer_kind_minimum(MemberKind kind);
std::optional<double> integer_kind_maximum(MemberKind kind);

}  // namespace ombrix
