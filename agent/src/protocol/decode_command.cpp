#include "protocol/decode_command.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "protocol/unexpected_value.h"

namespace ombrix {
namespace {

// The text of a failed member, or nothing when it decoded.
using Fault = std::optional<std::string>;

std::string invalid_type(const json::Value& value, std::string_view expected) {
  return "invalid type: " + unexpected_value_text(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const json::Value& value, std::string_view expected) {
  return "invalid value: " + unexpected_value_text(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

Fault read(json::Value& value, bool& out) {
  if (!value.is_bool()) return invalid_type(value, "a boolean");
  out = value.as_bool();
  return {};
}

Fault read(json::Value& value, double& out) {
  if (!value.is_number()) return invalid_type(value, "f64");
  out = value.to_double();
  return {};
}

// Only numbers written without fraction or exponent count as integers; 1.0 is a wrong type.
template <std::integral Integer>
Fault read_integer(const json::Value& value, Integer& out, std::string_view expected) {
  if (value.kind() == json::Value::Kind::kUnsigned && std::in_range<Integer>(value.as_unsigned())) {
    out = static_cast<Integer>(value.as_unsigned());
    return {};
  }
  if (value.kind() == json::Value::Kind::kSigned && std::in_range<Integer>(value.as_signed())) {
    out = static_cast<Integer>(value.as_signed());
    return {};
  }
  if (value.is_integer()) return invalid_value(value, expected);
  return invalid_type(value, expected);
}

Fault read(json::Value& value, std::int64_t& out) {
  return read_integer(value, out, "i64");
}
Fault read(json::Value& value, std::int32_t& out) {
  return read_integer(value, out, "i32");
}
Fault read(json::Value& value, std::uint32_t& out) {
  return read_integer(value, out, "u32");
}
Fault read(json::Value& value, std::uint8_t& out) {
  return read_integer(value, out, "u8");
}
Fault read(json::Value& value, std::uint64_t& out) {
  return read_integer(value, out, "usize");
}

Fault read(json::Value& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = std::move(value.as_string());
  return {};
}

Fault read(json::Value& value, std::vector<std::string>& out) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  json::Array& items = value.as_array();
  out.clear();
  out.reserve(items.size());
  for (json::Value& item : items) {
    if (Fault fault = read(item, out.emplace_back())) return fault;
  }
  return {};
}

std::optional<Button> button_named(std::string_view name) {
  if (name == "left") return Button::kLeft;
  if (name == "right") return Button::kRight;
  if (name == "middle") return Button::kMiddle;
  return std::nullopt;
}

std::string unknown_button(std::string_view name) {
  return "unknown variant `" + std::string(name) + "`, expected one of `left`, `right`, `middle`";
}

// "left", or {"left": null}.
Fault read(json::Value& value, Button& out) {
  if (value.is_string()) {
    const std::optional<Button> button = button_named(value.as_string());
    if (!button) return unknown_button(value.as_string());
    out = *button;
    return {};
  }
  if (!value.is_object()) return invalid_type(value, "string or map");
  const json::Object& object = value.as_object();
  if (object.size() != 1) return invalid_value(value, "map with a single key");
  const auto& [name, payload] = *object.begin();
  const std::optional<Button> button = button_named(name);
  if (!button) return unknown_button(name);
  // A button carries no data, so only null is acceptable after its name.
  if (!payload.is_null()) return invalid_type(payload, "unit");
  out = *button;
  return {};
}

// "change", "stable", "appear" or "disappear".
Fault read(json::Value& value, WaitFor& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  const std::string& name = value.as_string();
  constexpr std::array<std::pair<std::string_view, WaitFor>, 4> kNames = {{
      {"change", WaitFor::kChange},
      {"stable", WaitFor::kStable},
      {"appear", WaitFor::kAppear},
      {"disappear", WaitFor::kDisappear},
  }};
  for (const auto& [known, until] : kNames) {
    if (name == known) {
      out = until;
      return {};
    }
  }
  return "unknown variant `" + name +
         "`, expected one of `change`, `stable`, `appear`, `disappear`";
}

Fault read(json::Value& value, WindowTarget& out);
Fault read(json::Value& value, RegionRect& out);

Fault read(json::Value& value, WindowAction& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  const std::string& name = value.as_string();
  for (std::size_t index = 0; index < kWindowActionNames.size(); ++index) {
    if (kWindowActionNames[index] == name) {
      out = static_cast<WindowAction>(index);
      return {};
    }
  }
  std::string expected;
  for (std::string_view action : kWindowActionNames) {
    expected += (expected.empty() ? "" : ", ") + std::string("`") + std::string(action) + "`";
  }
  return "unknown variant `" + name + "`, expected one of " + expected;
}

template <class T>
Fault read(json::Value& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T decoded{};
  if (Fault fault = read(value, decoded)) return fault;
  out = std::move(decoded);
  return {};
}

// One member of a decoded struct: its JSON name, whether it must be present, and how it is
// stored.
template <class Struct>
struct Field {
  std::string_view name;
  bool required = false;
  Fault (*decode)(json::Value&, Struct&) = nullptr;
};

template <class>
struct ClassOf;
template <class Struct, class T>
struct ClassOf<T Struct::*> {
  using type = Struct;
};

template <auto member>
constexpr auto field(std::string_view name) {
  using Struct = typename ClassOf<decltype(member)>::type;
  return Field<Struct>{name, false,
                       [](json::Value& value, Struct& out) { return read(value, out.*member); }};
}

template <auto member>
constexpr auto required_field(std::string_view name) {
  auto result = field<member>(name);
  result.required = true;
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

constexpr std::array kWindowTargetFields = {
    required_field<&WindowTarget::pid>("pid"),
    required_field<&WindowTarget::window_id>("windowId"),
};

// {"pid": p, "windowId": w} or [p, w], elements decoded in that order.
Fault read(json::Value& value, WindowTarget& out) {
  if (value.is_object()) return decode_fields(value.as_object(), kWindowTargetFields, out, nullptr);
  if (!value.is_array()) return invalid_type(value, "struct WindowTarget");
  json::Array& items = value.as_array();
  const std::string length = "invalid length " + std::to_string(items.size());
  const std::string too_short = length + ", expected struct WindowTarget with 2 elements";
  if (items.empty()) return too_short;
  if (Fault fault = read(items[0], out.pid)) return fault;
  if (items.size() < 2) return too_short;
  if (Fault fault = read(items[1], out.window_id)) return fault;
  if (items.size() > 2) return length + ", expected 2 elements in sequence";
  return {};
}

constexpr std::array kRegionFields = {
    required_field<&RegionRect::x>("x"),
    required_field<&RegionRect::y>("y"),
    required_field<&RegionRect::width>("width"),
    required_field<&RegionRect::height>("height"),
};

Fault read(json::Value& value, RegionRect& out) {
  if (!value.is_object()) return invalid_type(value, "struct RegionRect");
  return decode_fields(value.as_object(), kRegionFields, out, nullptr);
}

// The members of an element query, inside the command that holds it.
template <class Struct>
constexpr std::array<Field<Struct>, 2> query_fields() {
  return {
      Field<Struct>{"text", false,
                    [](json::Value& value, Struct& out) { return read(value, out.query.text); }},
      Field<Struct>{"role", false,
                    [](json::Value& value, Struct& out) { return read(value, out.query.role); }},
  };
}

constexpr std::array kElementTargetFields = {
    required_field<&ElementTarget::element>("element"),
    required_field<&ElementTarget::snapshot>("snapshot"),
};

constexpr std::array kPointTargetFields = {
    required_field<&PointTarget::x>("x"),
    required_field<&PointTarget::y>("y"),
};

// The element form is tried first; why either form failed is not reported.
std::optional<Target> decode_target(json::Object& members) {
  ElementTarget element;
  if (!decode_fields(members, kElementTargetFields, element, nullptr)) return element;
  PointTarget point;
  if (!decode_fields(members, kPointTargetFields, point, nullptr)) return point;
  return std::nullopt;
}

// The members of each command, in declared order.
constexpr std::array<Field<ConfigureCommand>, 1> fields_of(const ConfigureCommand*) {
  return {field<&ConfigureCommand::password_managers>("passwordManagers")};
}

constexpr std::array<Field<PermissionsCommand>, 0> fields_of(const PermissionsCommand*) {
  return {};
}

constexpr std::array<Field<StateCommand>, 9> fields_of(const StateCommand*) {
  return {
      field<&StateCommand::screenshot>("screenshot"),
      field<&StateCommand::elements>("elements"),
      field<&StateCommand::max_edge>("maxEdge"),
      field<&StateCommand::quality>("quality"),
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

constexpr std::array<Field<DragCommand>, 6> fields_of(const DragCommand*) {
  return {
      required_field<&DragCommand::from_x>("fromX"), required_field<&DragCommand::from_y>("fromY"),
      required_field<&DragCommand::to_x>("toX"),     required_field<&DragCommand::to_y>("toY"),
      field<&DragCommand::background>("background"), field<&DragCommand::modifiers>("modifiers"),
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
  const auto query = query_fields<WaitCommand>();
  return {
      field<&WaitCommand::timeout_ms>("timeoutMs"),
      field<&WaitCommand::until>("for"),
      field<&WaitCommand::stable_ms>("stableMs"),
      field<&WaitCommand::snapshot>("snapshot"),
      query[0],
      query[1],
  };
}

constexpr std::array<Field<WindowCommand>, 6> fields_of(const WindowCommand*) {
  return {
      required_field<&WindowCommand::window>("window"),
      required_field<&WindowCommand::action>("action"),
      field<&WindowCommand::x>("x"),
      field<&WindowCommand::y>("y"),
      field<&WindowCommand::width>("width"),
      field<&WindowCommand::height>("height"),
  };
}

constexpr std::array<Field<MenuCommand>, 1> fields_of(const MenuCommand*) {
  return {field<&MenuCommand::path>("path")};
}

constexpr std::array<Field<ClipboardCommand>, 1> fields_of(const ClipboardCommand*) {
  return {field<&ClipboardCommand::text>("text")};
}

constexpr std::array<Field<FindCommand>, 3> fields_of(const FindCommand*) {
  const auto query = query_fields<FindCommand>();
  return {query[0], query[1], field<&FindCommand::max_elements>("maxElements")};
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

constexpr std::array<Field<VersionCommand>, 0> fields_of(const VersionCommand*) {
  return {};
}

template <class Struct>
concept HasTarget = requires(Struct command) {
  command.target;
};

template <class Struct>
DecodeResult decode_as(json::Object& request) {
  static constexpr auto kFields = fields_of(static_cast<const Struct*>(nullptr));
  Struct command;
  // Click and scroll take their target from the members they do not claim themselves.
  json::Object target_members;
  if (Fault fault =
          decode_fields(request, kFields, command, HasTarget<Struct> ? &target_members : nullptr)) {
    return DecodeError{std::move(*fault)};
  }
  if constexpr (HasTarget<Struct>) {
    std::optional<Target> target = decode_target(target_members);
    if (!target) return DecodeError{"data did not match any variant of untagged enum Target"};
    command.target = *target;
  }
  return Command{std::move(command)};
}

template <std::size_t... index>
DecodeResult decode_alternative(std::size_t which, json::Object& request,
                                std::index_sequence<index...>) {
  using Decoder = DecodeResult (*)(json::Object&);
  static constexpr std::array<Decoder, sizeof...(index)> kDecoders = {
      &decode_as<std::variant_alternative_t<index, Command>>...};
  return kDecoders[which](request);
}

}  // namespace

DecodeResult decode_command(json::Object request) {
  const json::Value* cmd = request.find("cmd");
  const std::string name = cmd != nullptr && cmd->is_string() ? cmd->as_string() : std::string();
  const std::optional<std::size_t> which = command_index(name);
  if (!which) return DecodeError{"unknown command " + quote_for_error(name)};
  request.erase("cmd");
  return decode_alternative(*which, request,
                            std::make_index_sequence<std::variant_size_v<Command>>());
}

}  // namespace ombrix
