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
  // The batch read together with its siblings'.
  NodeAttributes(Accessibility& ax, const ElementHandle& node, std::vector<AttributeRead> batch)
      : ax_(ax), node_(node), reading_(AttributeReading::kBatched), batch_(std::move(batch)) {}

  // The value read together with its siblings'.
  void set_value(AttributeRead value) { value_ = std::move(value); }

  std::optional<PlatformValue> take(NodeAttribute attribute) {
    if (attribute == kValue && value_) {
      if (value_->error != kAxSuccess) return std::nullopt;
      return std::move(value_->value);
    }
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
  std::optional<AttributeRead> value_;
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

// What the rules found of a node before its value: a node is listed by its value only when
// it passes every other test, so its value is read only then.
struct Selection {
  std::optional<std::string> role;
  bool secure = false;
  std::optional<std::string> label;
  NodeAttribute label_source = kNodeAttributeCount;
  const Role* entry = nullptr;
  std::optional<Rect> frame;  // only where it has area and meets the visible rectangle

  // A secure text field is never asked for its value.
  bool reads_value() const { return entry != nullptr && frame && !secure; }
};

class Walk {
 public:
  Walk(Accessibility& ax, const WalkOptions& options, std::vector<ElementHandle>& references,
       ElementCollection& collection)
      : ax_(ax), options_(options), references_(references), collection_(collection) {}

  void visit(const ElementHandle& node, int depth) {
    if (!may_visit(depth) || withheld(node)) return;
    NodeAttributes attributes(ax_, node, options_.reading);
    const Selection selection = prepare(attributes);
    visit_read(node, depth, attributes, selection);
  }

 private:
  bool may_visit(int depth) {
    if (collection_.truncated) return false;
    if (depth > kMaxWalkDepth || collection_.elements.size() >= options_.max_elements ||
        options_.clock() > options_.deadline ||
        (options_.control != nullptr && options_.control->stop_requested())) {
      collection_.truncated = true;
      return false;
    }
    return true;
  }

  bool withheld(const ElementHandle& node) {
    if (!options_.withheld_owner) return false;
    const ElementPid owner = ax_.get_pid(node);
    return owner.error == kAxSuccess && options_.withheld_owner(owner.pid);
  }

  void visit_read(const ElementHandle& node, int depth, NodeAttributes& attributes,
                  const Selection& selection) {
    const bool web_area = finish(node, attributes, selection) == "AXWebArea";
    const std::optional<PlatformValue> children = attributes.take(kChildren);
    const std::vector<const ElementHandle*> listed =
        children ? element_list(*children) : std::vector<const ElementHandle*>{};
    if (web_area && listed.empty()) collection_.empty_web_area = true;
    if (options_.reading == AttributeReading::kOneByOne) {
      for (const ElementHandle* child : listed) visit(*child, depth + 1);
      return;
    }
    visit_together(listed, depth + 1);
  }

  // Siblings read together: their batches in one request, then the values of those that
  // may be listed by them in another.
  void visit_together(const std::vector<const ElementHandle*>& siblings, int depth) {
    if (siblings.empty()) return;
    if (collection_.truncated || depth > kMaxWalkDepth ||
        collection_.elements.size() >= options_.max_elements) {
      // The first visit ends the walk, nothing read ahead of it.
      visit(*siblings.front(), depth);
      return;
    }
    std::vector<ElementHandle> nodes;
    nodes.reserve(siblings.size());
    for (const ElementHandle* sibling : siblings) {
      if (!withheld(*sibling)) nodes.push_back(*sibling);
    }
    std::vector<std::vector<AttributeRead>> batches = ax_.copy_multiple_attribute_values_of_each(
        nodes, std::span(attribute_names()).first(kBatchedCount));
    batches.resize(nodes.size());
    std::vector<NodeAttributes> attributes;
    std::vector<Selection> selections;
    attributes.reserve(nodes.size());
    selections.reserve(nodes.size());
    std::vector<ElementHandle> valued;
    std::vector<std::size_t> valued_at;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      attributes.emplace_back(ax_, nodes[i], std::move(batches[i]));
      selections.push_back(prepare(attributes.back()));
      if (selections.back().reads_value()) {
        valued.push_back(nodes[i]);
        valued_at.push_back(i);
      }
    }
    if (!valued.empty()) {
      std::vector<AttributeRead> values =
          ax_.copy_attribute_value_of_each(valued, ax_attribute::kValue);
      values.resize(valued.size(), {kAxFailure, std::nullopt});
      for (std::size_t k = 0; k < valued.size(); ++k) {
        attributes[valued_at[k]].set_value(std::move(values[k]));
      }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!may_visit(depth)) return;
      visit_read(nodes[i], depth, attributes[i], selections[i]);
    }
  }

  // The rules' tests before the value.
  Selection prepare(NodeAttributes& attributes) const {
    Selection selection;
    selection.role = text_from_value(attributes.take(kRole));
    const std::optional<std::string> subrole = text_from_value(attributes.take(kSubrole));
    selection.secure = subrole == "AXSecureTextField";
    for (NodeAttribute source : {kTitle, kDescription, kPlaceholderValue, kHelp}) {
      selection.label = text_from_value(attributes.take(source));
      selection.label_source = source;
      if (selection.label) break;
    }
    selection.entry = find_role(selection.role);
    if (!selection.entry) return selection;
    const auto position = attributes.take(kPosition);
    const std::optional<Rect> frame = frame_from_values(position, attributes.take(kSize));
    if (!frame || !(frame->width > 1.0) || !(frame->height > 1.0)) return selection;
    if (!overlaps(options_.visible, *frame)) return selection;
    selection.frame = frame;
    return selection;
  }

  // Lists the node when the rules select it; gives its role.
  const std::optional<std::string>& finish(const ElementHandle& node, NodeAttributes& attributes,
                                           const Selection& selection) {
    const Role* entry = selection.entry;
    if (!entry || !selection.frame) return selection.role;
    std::optional<std::string> value;
    if (selection.reads_value()) value = text_from_value(attributes.take(kValue));
    const std::optional<std::string>& label = selection.label;
    if (entry->needs_text && !label && !value) return selection.role;
    if (options_.query != nullptr) {
      // A titled element's description is read only when a query may find it there.
      std::optional<std::string> description;
      if (selection.label_source == kDescription) {
        description = label;
      } else if (selection.label_source == kTitle && options_.query->lowered_text) {
        description = text_from_value(attributes.take(kDescription));
      }
      if (!query_matches(*options_.query, entry->ax_role, label.value_or(""), value.value_or(""),
                         description.value_or(""))) {
        return selection.role;
      }
    }

    references_.push_back(node);
    const bool disabled = bool_from_value(attributes.take(kEnabled)) == false;
    const bool focused = bool_from_value(attributes.take(kFocused)) == true;
    collection_.elements.push_back({references_.size(), role_name(entry->ax_role), *selection.frame,
                                    label, std::move(value), disabled, focused, selection.secure});
    return selection.role;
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
