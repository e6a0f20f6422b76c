#include "desktop/clipboard/clipboard_command.h"

#include <algorithm>
#include <array>

#include "desktop/apps/running_app.h"
#include "desktop/attributes/utf8_text.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/screen_lock.h"

namespace ombrix::desktop {
namespace {

constexpr std::array<std::string_view, 4> kConcealingTypes = {
    "org.nspasteboard.ConcealedType",
    "org.nspasteboard.TransientType",
    "com.agilebits.onepassword",
    // The X desktops' counterpart, which KDE's clipboard history honours and password managers
    // such as KeePassXC set on Linux.
    "x-kde-passwordManagerHint",
};

bool is_concealing_type(const std::string& type) {
  return std::ranges::find(kConcealingTypes, type) != kConcealingTypes.end();
}

Outcome read_text(AgentContext& context) {
  Workspace& workspace = context.platform.workspace;
  if (const std::optional<RunningApp> front = frontmost_app(workspace);
      front && is_password_manager(context, front->bundle_id)) {
    return password_manager_refusal(front->name);
  }
  const std::optional<std::vector<std::string>> types = workspace.pasteboard_types();
  if (types && std::ranges::any_of(*types, is_concealing_type)) {
    return AgentError{ErrorCode::kPasswordManager,
                      "The clipboard holds an item a password manager marked as concealed"};
  }
  std::optional<std::string> text = workspace.pasteboard_string();
  if (!text) return AgentError{ErrorCode::kNotFound, "The clipboard holds no text"};
  json::Object result;
  // The platform may hand over bytes as the copying application wrote them; a line holding
  // one ill-formed byte would be refused whole by a strict JSON reader.
  result.set("text", replace_invalid_utf8(join_encoded_surrogate_pairs(*text)));
  return json::Value(std::move(result));
}

Outcome write_text(AgentContext& context, const std::string& text) {
  Workspace& workspace = context.platform.workspace;
  workspace.clear_pasteboard();
  if (!workspace.set_pasteboard_string(text)) {
    return AgentError{ErrorCode::kFailed, "The text could not be put on the clipboard"};
  }
  json::Object result;
  result.set("written", text.size());
  return json::Value(std::move(result));
}

}  // namespace

Outcome clipboard(AgentContext& context, const ClipboardCommand& command) {
  if (is_screen_locked(context.platform.window_server)) {
    return AgentError{ErrorCode::kLocked, "This Mac is locked"};
  }
  if (command.text) return write_text(context, *command.text);
  return read_text(context);
}

}  // namespace ombrix::desktop
