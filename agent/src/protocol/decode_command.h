#pragma once

#include <string>
#include <variant>

#include "json/value.h"
#include "protocol/command.h"

namespace ombrix {

// Why a request object did not decode; the loop prefixes it with "Bad <cmd> request: ".
struct DecodeError {
  std::string text;

  bool operator==(const DecodeError&) const = default;
};

using DecodeResult = std::variant<Command, DecodeError>;

// Decodes a request object (with "cmd", without "id") into its Command. Only the first fault
// is reported: a wrong member in byte order of names, else a missing required member in
// declared order, else the click or scroll target. Taken by value so that long strings move
// into the Command instead of being copied.
DecodeResult decode_command(json::Object request);

}  // namespace ombrix
