#include "desktop/apps/app_commands.h"

#include <string>
#include <utility>

#include "desktop/apps/bring_to_front.h"
#include "desktop/apps/full_lowercase.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"

namespace ombrix::desktop {
namespace {

Outcome open_link(Workspace& workspace, const std::string& link) {
  const std::string lowered = full_lowercase(link);
  if (!lowered.starts_with("http://") && !lowered.starts_with("https://")) {
    return AgentError{ErrorCode::kBadRequest, "Only http and https links can be opened"};
  }
  // The link as given, not the lowercase copy: paths and queries are case-sensitive.
  const std::optional<Url> url = workspace.url_with_string(link);
  if (!url) return AgentError{ErrorCode::kBadRequest, link + " is not a link"};
  if (!workspace.open_url(*url)) return AgentError{ErrorCode::kFailed, "Could not open " + link};
  json::Object result;
  result.set("opened", link);
  return json::Value(std::move(result));
}

Outcome launch(AgentContext& context, const InstalledApp& app) {
  if (app.bundle_id && is_password_manager(context, *app.bundle_id)) {
    return password_manager_refusal(app.name);
  }
  if (!context.platform.workspace.open_url(app.url)) {
    return AgentError{ErrorCode::kFailed, "Could not open " + app.name};
  }
  json::Object opened;
  opened.set("name", app.name);
  opened.set("bundleId", app.bundle_id ? json::Value(*app.bundle_id) : json::Value(nullptr));
  json::Object result;
  result.set("opened", std::move(opened));
  return json::Value(std::move(result));
}

}  // namespace

std::vector<RunningApp> regular_apps(Workspace& workspace) {
  std::vector<RunningApp> apps;
  for (ApplicationHandle& handle : workspace.running_applications()) {
    if (workspace.activation_policy(handle) != kActivationPolicyRegular) continue;
    if (workspace.is_terminated(handle)) continue;
    apps.push_back(running_app_from(workspace, std::move(handle)));
  }
  return apps;
}

Outcome apps(AgentContext& context) {
  Workspace& workspace = context.platform.workspace;
  const std::optional<RunningApp> frontmost = frontmost_app(workspace);
  json::Array list;
  for (const RunningApp& app : regular_apps(workspace)) {
    json::Value value = app_json(app);
    json::Object& entry = value.as_object();
    entry.set("active", frontmost.has_value() && frontmost->pid == app.pid);
    entry.set("hidden", app.hidden);
    entry.set("passwordManager", is_password_manager(context, app.bundle_id));
    list.push_back(std::move(value));
  }
  json::Object result;
  result.set("apps", std::move(list));
  return json::Value(std::move(result));
}

Outcome open(AgentContext& context, const OpenCommand& command) {
  Workspace& workspace = context.platform.workspace;
  if (command.url) return open_link(workspace, *command.url);
  if (command.bundle_id) {
    const std::string& bundle_id = *command.bundle_id;
    if (is_password_manager(context, bundle_id)) return password_manager_refusal(bundle_id);
    std::optional<Url> url = workspace.url_for_application(bundle_id);
    if (!url) return AgentError{ErrorCode::kNotFound, "No app " + bundle_id + " is installed"};
    const std::string name(trim_app_suffix(workspace.last_path_component(*url).value_or("")));
    return launch(context, InstalledApp{name, bundle_id, std::move(*url)});
  }
  if (command.name) {
    const std::optional<InstalledApp> app = find_installed_app(workspace, *command.name);
    if (!app) {
      return AgentError{ErrorCode::kNotFound, "No app named " + *command.name + " is installed"};
    }
    return launch(context, *app);
  }
  return AgentError{ErrorCode::kBadRequest, "name, bundleId or url is required"};
}

Result<RunningApp> running_app_named(AgentContext& context, const std::optional<std::string>& name,
                                     const std::optional<std::string>& bundle_id) {
  if (!name && !bundle_id) {
    return AgentError{ErrorCode::kBadRequest, "name or bundleId is required"};
  }
  if (bundle_id && is_password_manager(context, *bundle_id)) {
    return password_manager_refusal(*bundle_id);
  }
  const std::optional<std::string> wanted_name =
      name ? std::optional(full_lowercase(*name)) : std::nullopt;
  for (RunningApp& app : regular_apps(context.platform.workspace)) {
    if ((bundle_id && *bundle_id == app.bundle_id) ||
        (wanted_name && *wanted_name == full_lowercase(app.name))) {
      if (is_password_manager(context, app.bundle_id)) return password_manager_refusal(app.name);
      return std::move(app);
    }
  }
  const std::string& given = bundle_id ? *bundle_id : *name;
  return AgentError{ErrorCode::kNotFound, given + " is not running. Open it instead."};
}

Outcome activate(AgentContext& context, const ActivateCommand& command) {
  Result<RunningApp> found = running_app_named(context, command.name, command.bundle_id);
  if (!found.ok()) return std::move(found).error();
  const RunningApp& chosen = found.value();
  context.platform.workspace.unhide(chosen.handle);
  if (!bring_to_front(context.platform, chosen)) {
    return AgentError{ErrorCode::kFailed, chosen.name + " did not come to the front"};
  }
  json::Object result;
  result.set("activated", app_json(chosen));
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
