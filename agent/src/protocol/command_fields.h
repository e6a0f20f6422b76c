#pragma once

// Each command's members, written once: the JSON name, whether it is required, the bounds and
// where it is stored. The kind, the choices and the default follow from the stored type and
// from the default-constructed command, so the decoding (decode_command) and the published
// description (command_members) cannot drift apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "protocol/command.h"
#include "protocol/command_members.h"
#include "protocol/member_reading.h"

namespace ombrix::fields {

template <class T>
struct KindOf;
template <>
struct KindOf<bool> {
  static constexpr MemberKind kind = MemberKind::kBoolean;
};
template <>
struct KindOf<double> {
  static constexpr MemberKind kind = MemberKind::kNumber;
};
template <>
struct KindOf<std::int64_t> {
  static constexpr MemberKind kind = MemberKind::kI64;
};
template <>
struct KindOf<std::int32_t> {
  static constexpr MemberKind kind = MemberKind::kI32;
};
template <>
struct KindOf<std::uint32_t> {
  static constexpr MemberKind kind = MemberKind::kU32;
};
template <>
struct KindOf<std::uint8_t> {
  static constexpr MemberKind kind = MemberKind::kU8;
};
template <>
struct KindOf<std::uint64_t> {
  static constexpr MemberKind kind = MemberKind::kCount;
};
template <>
struct KindOf<std::string> {
  static constexpr MemberKind kind = MemberKind::kString;
};
template <>
struct KindOf<std::vector<std::string>> {
  static constexpr MemberKind kind = MemberKind::kStrings;
};
template <>
struct KindOf<WindowTarget> {
  static constexpr MemberKind kind = MemberKind::kWindowTarget;
};
template <>
struct KindOf<RegionRect> {
  static constexpr MemberKind kind = MemberKind::kRegion;
};
template <std::size_t count, const std::array<std::string_view, count>& names>
struct ChoiceKind {
  static constexpr MemberKind kind = MemberKind::kChoice;
  static constexpr std::span<const std::string_view> choices = names;
};
template <>
struct KindOf<Button> : ChoiceKind<kButtonNames.size(), kButtonNames> {};
template <>
struct KindOf<WaitFor> : ChoiceKind<kWaitForNames.size(), kWaitForNames> {};
template <>
struct KindOf<WindowAction> : ChoiceKind<kWindowActionNames.size(), kWindowActionNames> {};
template <class T>
struct KindOf<std::optional<T>> : KindOf<T> {};

template <class T>
constexpr std::span<const std::string_view> choices_of() {
  if constexpr (requires { KindOf<T>::choices; }) {
    return KindOf<T>::choices;
  } else {
    return {};
  }
}

// A default as the wire writes it.
template <class T>
std::optional<json::Value> wire_value(const T& value) {
  if constexpr (requires { KindOf<T>::choices; }) {
    return json::Value(KindOf<T>::choices[static_cast<std::size_t>(value)]);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return json::Value(json::Array(value.begin(), value.end()));
  } else {
    return json::Value(value);
  }
}
// An optional member's default is absence.
template <class T>
std::optional<json::Value> wire_value(const std::optional<T>&) {
  return std::nullopt;
}

template <class Struct>
struct Field {
  std::string_view name;
  bool required = false;
  MemberKind kind = MemberKind::kBoolean;
  std::span<const std::string_view> choices;
  Fault (*decode)(json::Value&, Struct&) = nullptr;
  std::optional<json::Value> (*default_value)() = nullptr;
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<double> greater_than;
  bool bounds_on_line = true;
  PlaceForm place = PlaceForm::kNone;

  constexpr Field at_least(double bound) const {
    Field copy = *this;
    copy.minimum = bound;
    return copy;
  }
  constexpr Field at_most(double bound) const {
    Field copy = *this;
    copy.maximum = bound;
    return copy;
  }
  // Bounds for models only: the line protocol takes any value.
  constexpr Field for_models_only() const {
    Field copy = *this;
    copy.bounds_on_line = false;
    return copy;
  }
  constexpr Field above(double bound) const {
    Field copy = *this;
    copy.greater_than = bound;
    return copy;
  }
};

template <class>
struct ClassOf;
template <class Struct, class T>
struct ClassOf<T Struct::*> {
  using type = Struct;
  using member = T;
};

template <auto member>
constexpr auto field(std::string_view name) {
  using Struct = typename ClassOf<decltype(member)>::type;
  using T = typename ClassOf<decltype(member)>::member;
  Field<Struct> result;
  result.name = name;
  result.kind = KindOf<T>::kind;
  result.choices = choices_of<T>();
  result.decode = [](json::Value& value, Struct& out) { return read(value, out.*member); };
  result.default_value = [] { return wire_value(Struct{}.*member); };
  return result;
}

template <auto member>
constexpr auto required_field(std::string_view name) {
  auto result = field<member>(name);
  result.required = true;
  return result;
}

template <auto member>
constexpr auto place_field(std::string_view name, PlaceForm form) {
  auto result = required_field<member>(name);
  result.place = form;
  return result;
}

// A member of a command's element query (`find`, `wait`): text or role, a string, absent by
// default.
template <class Struct, std::optional<std::string> ElementQuery::*part>
constexpr Field<Struct> query_field(std::string_view name) {
  Field<Struct> result;
  result.name = name;
  result.kind = MemberKind::kString;
  result.decode = [](json::Value& value, Struct& out) { return read(value, out.query.*part); };
  result.default_value = [] { return std::optional<json::Value>(); };
  return result;
}

// Visits the members of `object` in byte order of their names and decodes those named in
// `fields`; the others are moved into `rest` when it is given and ignored otherwise.
template <class Struct, std::size_t count>
Fault decode_fields(json::Object& object, const std::array<Field<Struct>, count>& fields,
                    Struct& out, json::Object* rest) {
  std::array<bool, count> seen{};
  for (const auto& member : std::as_const(object)) {
    const std::string& name = member.first;
    json::Value& value = *object.find(name);
    std::size_t index = 0;
    while (index < count && fields[index].name != name) ++index;
    if (index == count) {
      if (rest != nullptr) rest->set(name, std::move(value));
      continue;
    }
    seen[index] = true;
    if (Fault fault = fields[index].decode(value, out)) return fault;
  }
  for (std::size_t index = 0; index < count; ++index) {
    if (fields[index].required && !seen[index]) return missing_field(fields[index].name);
  }
  return {};
}

inline constexpr std::array kRegionFields = {
    required_field<&RegionRect::x>("x"),
    required_field<&RegionRect::y>("y"),
    required_field<&RegionRect::width>("width"),
    required_field<&RegionRect::height>("height"),
};

inline constexpr std::array kWindowTargetFields = {
    required_field<&WindowTarget::pid>("pid"),
    required_field<&WindowTarget::window_id>("windowId"),
};

// The two forms of a click's or scroll's place, tried in this order.
inline constexpr std::array kElementTargetFields = {
    place_field<&ElementTarget::element>("element", PlaceForm::kElement),
    place_field<&ElementTarget::snapshot>("snapshot", PlaceForm::kElement),
};
inline constexpr std::array kPointTargetFields = {
    place_field<&PointTarget::x>("x", PlaceForm::kPoint),
    place_field<&PointTarget::y>("y", PlaceForm::kPoint),
};
// The point form with `screenshot`: x and y are then that screenshot's pixels. Described as an
// optional member of its own (kScreenshotField), since x and y are the point form's.
inline constexpr std::array kPixelTargetFields = {
    required_field<&PixelTarget::x>("x"),
    required_field<&PixelTarget::y>("y"),
    required_field<&PixelTarget::screenshot>("screenshot"),
};
inline constexpr auto kScreenshotField = field<&DragCommand::screenshot>("screenshot");

// The members of each command, in declared order; click and scroll take their place from the
// members they do not claim themselves.
constexpr std::array<Field<ConfigureCommand>, 2> fields_of(const ConfigureCommand*) {
  return {field<&ConfigureCommand::password_managers>("passwordManagers"),
          field<&ConfigureCommand::give_way>("giveWay")};
}

constexpr std::array<Field<PermissionsCommand>, 0> fields_of(const PermissionsCommand*) {
  return {};
}

constexpr std::array<Field<StateCommand>, 9> fields_of(const StateCommand*) {
  return {
      field<&StateCommand::screenshot>("screenshot"),
      field<&StateCommand::elements>("elements"),
      field<&StateCommand::max_edge>("maxEdge"),
      // Passed to the encoder unchanged on the line; ombrix-mcp holds a model to the range.
      field<&StateCommand::quality>("quality").at_least(0).at_most(1).for_models_only(),
      field<&StateCommand::max_elements>("maxElements"),
      field<&StateCommand::display>("display"),
      field<&StateCommand::window>("window"),
      field<&StateCommand::marks>("marks"),
      field<&StateCommand::region>("region"),
  };
}

constexpr std::array<Field<AppsCommand>, 0> fields_of(const AppsCommand*) {
  return {};
}

constexpr std::array<Field<ClickCommand>, 4> fields_of(const ClickCommand*) {
  return {
      field<&ClickCommand::button>("button"),
      field<&ClickCommand::count>("count"),
      field<&ClickCommand::background>("background"),
      field<&ClickCommand::modifiers>("modifiers"),
  };
}

constexpr std::array<Field<DragCommand>, 7> fields_of(const DragCommand*) {
  return {
      required_field<&DragCommand::from_x>("fromX"), required_field<&DragCommand::from_y>("fromY"),
      required_field<&DragCommand::to_x>("toX"),     required_field<&DragCommand::to_y>("toY"),
      field<&DragCommand::background>("background"), kScreenshotField,
      field<&DragCommand::modifiers>("modifiers"),
  };
}

constexpr std::array<Field<ScrollCommand>, 4> fields_of(const ScrollCommand*) {
  return {
      field<&ScrollCommand::dx>("dx"),
      field<&ScrollCommand::dy>("dy"),
      field<&ScrollCommand::background>("background"),
      field<&ScrollCommand::modifiers>("modifiers"),
  };
}

constexpr std::array<Field<TypeCommand>, 2> fields_of(const TypeCommand*) {
  return {
      required_field<&TypeCommand::text>("text"),
      field<&TypeCommand::background>("background"),
  };
}

constexpr std::array<Field<KeyCommand>, 3> fields_of(const KeyCommand*) {
  return {
      required_field<&KeyCommand::key>("key"),
      field<&KeyCommand::modifiers>("modifiers"),
      field<&KeyCommand::background>("background"),
  };
}

constexpr std::array<Field<PressCommand>, 2> fields_of(const PressCommand*) {
  return {
      required_field<&PressCommand::element>("element"),
      required_field<&PressCommand::snapshot>("snapshot"),
  };
}

constexpr std::array<Field<SetValueCommand>, 3> fields_of(const SetValueCommand*) {
  return {
      required_field<&SetValueCommand::element>("element"),
      required_field<&SetValueCommand::snapshot>("snapshot"),
      required_field<&SetValueCommand::value>("value"),
  };
}

constexpr std::array<Field<OpenCommand>, 3> fields_of(const OpenCommand*) {
  return {
      field<&OpenCommand::name>("name"),
      field<&OpenCommand::bundle_id>("bundleId"),
      field<&OpenCommand::url>("url"),
  };
}

constexpr std::array<Field<ActivateCommand>, 2> fields_of(const ActivateCommand*) {
  return {
      field<&ActivateCommand::name>("name"),
      field<&ActivateCommand::bundle_id>("bundleId"),
  };
}

constexpr std::array<Field<WaitCommand>, 6> fields_of(const WaitCommand*) {
  return {
      field<&WaitCommand::timeout_ms>("timeoutMs").at_most(kMaxWaitMs),
      field<&WaitCommand::until>("for"),
      field<&WaitCommand::stable_ms>("stableMs").at_most(kMaxWaitMs),
      field<&WaitCommand::snapshot>("snapshot"),
      query_field<WaitCommand, &ElementQuery::text>("text"),
      query_field<WaitCommand, &ElementQuery::role>("role"),
  };
}

constexpr std::array<Field<WindowCommand>, 6> fields_of(const WindowCommand*) {
  return {
      required_field<&WindowCommand::window>("window"),
      required_field<&WindowCommand::action>("action"),
      field<&WindowCommand::x>("x"),
      field<&WindowCommand::y>("y"),
      field<&WindowCommand::width>("width").above(0),
      field<&WindowCommand::height>("height").above(0),
  };
}

constexpr std::array<Field<MenuCommand>, 1> fields_of(const MenuCommand*) {
  return {field<&MenuCommand::path>("path")};
}

constexpr std::array<Field<MenuExtrasCommand>, 2> fields_of(const MenuExtrasCommand*) {
  return {
      field<&MenuExtrasCommand::path>("path"),
      field<&MenuExtrasCommand::bundle_id>("bundleId"),
  };
}

constexpr std::array<Field<ClipboardCommand>, 1> fields_of(const ClipboardCommand*) {
  return {field<&ClipboardCommand::text>("text")};
}

constexpr std::array<Field<VersionCommand>, 0> fields_of(const VersionCommand*) {
  return {};
}

constexpr std::array<Field<FindCommand>, 3> fields_of(const FindCommand*) {
  return {
      query_field<FindCommand, &ElementQuery::text>("text"),
      query_field<FindCommand, &ElementQuery::role>("role"),
      field<&FindCommand::max_elements>("maxElements"),
  };
}

constexpr std::array<Field<MoveCommand>, 0> fields_of(const MoveCommand*) {
  return {};
}

template <AppAction action>
constexpr std::array<Field<AppActionCommand<action>>, 2> fields_of(
    const AppActionCommand<action>*) {
  return {
      field<&AppActionCommand<action>::name>("name"),
      field<&AppActionCommand<action>::bundle_id>("bundleId"),
  };
}

template <class Struct>
concept HasTarget = requires(Struct command) {
  command.target;
};

template <class Struct>
inline constexpr auto kFieldsOf = fields_of(static_cast<const Struct*>(nullptr));

}  // namespace ombrix::fields
