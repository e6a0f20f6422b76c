#pragma once

// How the simulated screen capture misbehaves when a scene asks it to: late,
// missing or failing completions, encoder failures, and displays the capture
// does not offer. The default captures promptly and correctly.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "ports/platform_types.h"
#include "ports/screen_capture.h"

namespace ombrix::sim {

struct CompletionScript {
  std::chrono::milliseconds delay{0};          // before the handler runs
  std::optional<desktop::CaptureError> error;  // when the handler gets an error object
  bool delivers_object = true;                 // false: the handler gets no object
  bool never = false;                          // the handler is dropped without running
};

struct CaptureScript {
  CompletionScript content;
  CompletionScript image;
  std::optional<desktop::JpegFailure> jpeg_failure;
  std::vector<desktop::DisplayId> unshareable_displays;
};

// Reads the scene's "capture" object; nothing, with a reason, when malformed.
std::optional<CaptureScript> load_capture_script(const json::Value& value, std::string* error);

}  // namespace ombrix::sim
