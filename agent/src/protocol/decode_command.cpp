#include "protocol/decode_command.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "protocol/command_fields.h"
#include "protocol/unexpected_value.h"

namespace ombrix {
namespace {

// The element form is tried first; why either form failed is not reported. A point with a
// `screenshot` must decode as pixels: falling back to points would click elsewhere.
std::variant<Target, DecodeError> decode_target(json::Object& members) {
  ElementTarget element;
  if (!fields::decode_fields(members, fields::kElementTargetFields, element, nullptr)) {
    return element;
  }
  const json::Value* screenshot = members.find("screenshot");
  if (screenshot != nullptr && !screenshot->is_null()) {
    PixelTarget pixel;
    if (Fault fault = fields::decode_fields(members, fields::kPixelTargetFields, pixel, nullptr)) {
      return DecodeError{std::move(*fault)};
    }
    return pixel;
  }
  PointTarget point;
  if (!fields::decode_fields(members, fields::kPointTargetFields, point, nullptr)) return point;
  return DecodeError{"data did not match any variant of untagged enum Target"};
}

template <class Struct>
DecodeResult decode_as(json::Object& request) {
  constexpr bool kHasTarget = fields::HasTarget<Struct>;
  Struct command;
  json::Object target_members;
  if (Fault fault = fields::decode_fields(request, fields::kFieldsOf<Struct>, command,
                                          kHasTarget ? &target_members : nullptr)) {
    return DecodeError{std::move(*fault)};
  }
  if constexpr (kHasTarget) {
    std::variant<Target, DecodeError> target = decode_target(target_members);
    if (auto* error = std::get_if<DecodeError>(&target)) return std::move(*error);
    command.target = std::get<Target>(target);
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
