#include "desktop/ax/element_collection.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_query.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// The attributes a visit may read. All but AXValue go in the batched request, in this
// order: AXValue is asked for on its own and only where it can be listed, so that a secure
// text field is never asked for its value.
enum NodeAttribute : std::size_t {
  kRole,
  kSubrole,
  kTitle,
  kDescription,
  kPlaceholderValue,
  kHelp,
  kPosition,
  kSize,
  kEnabled,
  kFocused,
  kChildren,
  kValue,
  kNodeAttributeCount,
};
constexpr std::size_t kBatchedCount = kValue;

const std::array<std::string, kNodeAttributeCount>& attribute_names() {
  static const std::array<std::string, kNodeAttributeCount> names = {
      ax_attribute::kRole,
      ax_attribute::kSubrole,
      ax_attribute::kTitle,
      ax_attribute::kDescription,
      ax_attribute::kPlaceholderValue,
      ax_attribute::kHelp,
      ax_attribute::kPosition,
      ax_attribute::kSize,
      ax_attribute::kEnabled,
      ax_attribute::kFocused,
      ax_attribute::kChildren,
      ax_attribute::kValue,
  };
  return names;
}

// One visited node's attributes, each taken at most once.
class NodeAttributes {
 public:
  NodeAttributes(Accessibility& ax, const ElementHandle& node, AttributeReading reading)
      : ax_(ax), node_(node), reading_(reading) {
    if (reading_ == AttributeReading::kBatched) {
      batch_ = ax_.copy_multiple_attribute_values(
          node_, std::span(attribute_names()).first(kBatchedCount));
    }
  }

  std::optional<PlatformValue> take(NodeAttribute attribute) {
    if (reading_ == AttributeReading::kOneByOne || attribute >= kBatchedCount) {
      return copy_attribute(ax_, node_, attribute_names()[attribute]);
    }
    // A platform that answers with fewer reads than asked leaves the rest absent.
    if (attribute >= batch_.size() || batch_[attribute].error != kAxSuccess) return std::nullopt;
    return std::move(batch_[attribute].value);
  }

 private:
  Accessibility& ax_;
  const ElementHandle& node_;
  AttributeReading reading_;
  std::vector<AttributeRead> batch_;
};

struct Role {
  std::string_view ax_role;
  // Content roles are listed only when they carry a label or a value.
  bool needs_text;
};

constexpr std::array<Role, 23> kRoles = {{
    {"AXButton", false},
    {"AXCheckBox", false},
    {"AXRadioButton", false},
    {"AXPopUpButton", false},
    {"AXMenuButton", false},
    {"AXMenuItem", false},
    {"AXComboBox", false},
    {"AXTextField", false},
    {"AXTextArea", false},
    {"AXSearchField", false},
    {"AXDateField", false},
    {"AXColorWell", false},
    {"AXSlider", false},
    {"AXIncrementor", false},
    {"AXSegmentedControl", false},
    {"AXDisclosureTriangle", false},
    {"AXLink", false},
    {"AXTab", false},
    {"AXRow", false},
    {"AXCell", false},
    {"AXImage", true},
    {"AXHeading", true},
    {"AXStaticText", true},
}};

const Role* find_role(const std::optional<std::string>& role) {
  if (!role) return nullptr;
  for (const Role& entry : kRoles) {
    if (entry.ax_role == *role) return &entry;
  }
  return nullptr;
}

// Positive-area overlap; touching an edge is not enough.
bool overlaps(const Rect& visible, const Rect& frame) {
  return visible.x < frame.x + frame.width && frame.x < visible.x + visible.width &&
         visible.y < frame.y + frame.height && frame.y < visible.y + visible.height;
}

class Walk {
 public:
  Walk(Accessibility& ax, const WalkOptions& options, std::vector<ElementHandle>& references,
       ElementCollection& collection)
      : ax_(ax), options_(options), references_(references), collection_(collection) {}

  void visit(const ElementHandle& node, int depth) {
    if (collection_.truncated) return;
    if (depth > kMaxWalkDepth || collection_.elements.size() >= options_.max_elements ||
        options_.clock() > options_.deadline ||
        (options_.control != nullptr && options_.control->stop_requested())) {
      collection_.truncated = true;
      return;
    }
    if (options_.withheld_owner) {
      const ElementPid owner = ax_.get_pid(node);
      if (owner.error == kAxSuccess && options_.withheld_owner(owner.pid)) return;
    }
    std::optional<PlatformValue> children;
    bool web_area = false;
    {
      NodeAttributes attributes(ax_, node, options_.reading);
      web_area = select(node, attributes) == "AXWebArea";
      children = attributes.take(kChildren);
    }
    const std::vector<const ElementHandle*> listed =
        children ? element_list(*children) : std::vector<const ElementHandle*>{};
    if (web_area && listed.empty()) collection_.empty_web_area = true;
    for (const ElementHandle* child : listed) visit(*child, depth + 1);
  }

 private:
  // Lists the node when the rules select it; gives its role.
  std::optional<std::string> select(const ElementHandle& node, NodeAttributes& attributes) {
    std::optional<std::string> role = text_from_value(attributes.take(kRole));
    const std::optional<std::string> subrole = text_from_value(attributes.take(kSubrole));
    const bool secure = subrole == "AXSecureTextField";
    std::optional<std::string> label;
    NodeAttribute label_source = kNodeAttributeCount;
    for (NodeAttribute source : {kTitle, kDescription, kPlaceholderValue, kHelp}) {
      label = text_from_value(attributes.take(source));
      label_source = source;
      if (label) break;
    }

    // The value is read last: only a node that passes every other test can be listed by it.
    const Role* entry = find_role(role);
    if (!entry) return role;
    const auto position = attributes.take(kPosition);
    const std::optional<Rect> frame = frame_from_values(position, attributes.take(kSize));
    if (!frame || !(frame->width > 1.0) || !(frame->height > 1.0)) return role;
    if (!overlaps(options_.visible, *frame)) return role;
    std::optional<std::string> value;
    if (!secure) value = text_from_value(attributes.take(kValue));
    if (entry->needs_text && !label && !value) return role;
    if (options_.query != nullptr) {
      // A titled element's description is read only when a query may find it there.
      std::optional<std::string> description;
      if (label_source == kDescription) {
        description = label;
      } else if (label_source == kTitle && options_.query->lowered_text) {
        description = text_from_value(attributes.take(kDescription));
      }
      if (!query_matches(*options_.query, entry->ax_role, label.value_or(""), value.value_or(""),
                         description.value_or(""))) {
        return role;
      }
    }

    references_.push_back(node);
    const bool disabled = bool_from_value(attributes.take(kEnabled)) == false;
    const bool focused = bool_from_value(attributes.take(kFocused)) == true;
    collection_.elements.push_back({references_.size(), role_name(entry->ax_role), *frame,
                                    std::move(label), std::move(value), disabled, focused, secure});
    return role;
  }

  Accessibility& ax_;
  const WalkOptions& options_;
  std::vector<ElementHandle>& references_;
  ElementCollection& collection_;
};

}  // namespace

json::Value element_json(ListedElement element) {
  // Exactly the members this element has, set in key order: each one is appended, and a list
  // of tens of thousands of elements allocates no more than it keeps.
  json::Object object;
  object.reserve(3 + std::size_t{element.disabled} + std::size_t{element.focused} +
                 std::size_t{element.label.has_value()} + std::size_t{element.secure} +
                 std::size_t{element.value.has_value()});
  if (element.disabled) object.set("disabled", true);
  if (element.focused) object.set("focused", true);
  object.set("frame", frame_json(element.frame));
  object.set("id", element.id);
  if (element.label) object.set("label", std::move(*element.label));
  object.set("role", element.role);
  if (element.secure) object.set("secure", true);
  if (element.value) object.set("value", std::move(*element.value));
  return object;
}

json::Array elements_json(std::vector<ListedElement> elements) {
  json::Array array;
  array.reserve(elements.size());
  for (ListedElement& element : elements) array.push_back(element_json(std::move(element)));
  return array;
}

std::optional<PreparedApp> prepare_app_for_collection(Accessibility& ax, Pid pid) {
  PreparedApp app;
  app.application = ax.create_application(pid);
  if (!app.application) return std::nullopt;
  ax.set_messaging_timeout(app.application, kAxMessagingTimeout);

  for (std::string_view window : {ax_attribute::kFocusedWindow, ax_attribute::kMainWindow}) {
    std::optional<PlatformValue> value = copy_attribute(ax, app.application, window);
    if (const ElementHandle* element = value ? value->element() : nullptr) {
      app.root = *element;
      app.root_is_window = true;
      return app;
    }
  }
  app.root = app.application;
  return app;
}

std::chrono::steady_clock::time_point ask_for_tree(Accessibility& ax,
                                                   const ElementHandle& application, Pid pid,
                                                   TreeRequests& requests,
                                                   std::chrono::steady_clock::time_point now,
                                                   const CallControl* control) {
  if (const auto asked = requests.find(pid); asked != requests.end()) return asked->second;
  // Applications that do not know an attribute refuse it; that is fine.
  ax.set_attribute_value(application, ax_attribute::kManualAccessibility, PlatformValue(true));
  // Stopped in between, the application is asked again next time.
  if (control != nullptr && control->stop_requested()) return now;
  ax.set_attribute_value(application, ax_attribute::kEnhancedUserInterface, PlatformValue(true));
  requests.emplace(pid, now);
  return now;
}

void collect_elements(Accessibility& ax, const ElementHandle& root, const WalkOptions& options,
                      std::vector<ElementHandle>& references, ElementCollection& collection) {
  Walk(ax, options, references, collection).visit(root, 0);
}

std::string_view role_name(std::string_view role) {
  while (role.starts_with("AX")) role.remove_prefix(2);
  return role;
}

std::optional<std::string_view> listed_ax_role(std::string_view name) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const auto same = [&](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
  };
  for (const Role& entry : kRoles) {
    if (same(name, entry.ax_role) || same(name, role_name(entry.ax_role))) return entry.ax_role;
  }
  return std::nullopt;
}

}  // namespace ombrix::desktop
