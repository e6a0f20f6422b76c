#include "protocol/response.h"

#include <utility>

namespace ombrix {

json::Value build_response(json::Value id, Outcome outcome) {
  json::Object envelope;
  envelope.set("id", std::move(id));
  if (outcome.ok()) {
    envelope.set("ok", true);
    envelope.set("result", std::move(outcome).value());
  } else {
    auto& error = outcome.error();
    json::Object body;
    body.set("code", error_code_text(error.code));
    body.set("message", std::move(error.message));
    envelope.set("ok", false);
    envelope.set("error", std::move(body));
  }
  return envelope;
}

}  // namespace ombrix
