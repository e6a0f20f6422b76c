#include "desktop/attributes/attributes.h"

#include "desktop/attributes/cf_string.h"
#include "desktop/attributes/utf8_text.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {

std::optional<PlatformValue> copy_attribute(Accessibility& ax, const ElementHandle& element,
                                            std::string_view attribute) {
  AttributeRead read = ax.copy_attribute_value(element, attribute);
  if (read.error != kAxSuccess) return std::nullopt;
  return std::move(read.value);
}

std::optional<std::string> read_text_attribute(Accessibility& ax, const ElementHandle& element,
                                               std::string_view attribute) {
  return text_from_value(copy_attribute(ax, element, attribute));
}

std::optional<bool> read_bool_attribute(Accessibility& ax, const ElementHandle& element,
                                        std::string_view attribute) {
  return bool_from_value(copy_attribute(ax, element, attribute));
}

std::optional<Rect> read_frame(Accessibility& ax, const ElementHandle& element) {
  const auto position = copy_attribute(ax, element, ax_attribute::kPosition);
  const auto size = copy_attribute(ax, element, ax_attribute::kSize);
  return frame_from_values(position, size);
}

std::optional<std::string> text_from_value(const std::optional<PlatformValue>& value) {
  if (!value) return std::nullopt;
  const std::string* text = value->string();
  if (!text) return std::nullopt;
  return tidy_ui_text(cf_string_to_utf8(*text));
}

std::optional<bool> bool_from_value(const std::optional<PlatformValue>& value) {
  if (!value) return std::nullopt;
  const bool* flag = value->boolean();
  if (!flag) return std::nullopt;
  return *flag;
}

std::optional<Rect> frame_from_values(const std::optional<PlatformValue>& position,
                                      const std::optional<PlatformValue>& size) {
  if (!position || !size) return std::nullopt;
  const std::optional<Point> origin = position->point();
  const std::optional<Size> extent = size->size();
  if (!origin || !extent) return std::nullopt;
  return Rect{origin->x, origin->y, extent->width, extent->height};
}

std::vector<const ElementHandle*> element_list(const PlatformValue& value) {
  std::vector<const ElementHandle*> elements;
  const PlatformArray* array = value.array();
  if (!array) return elements;
  elements.reserve(array->size());
  for (const PlatformValue& entry : *array) {
    if (const ElementHandle* element = entry.element()) elements.push_back(element);
  }
  return elements;
}

}  // namespace ombrix::desktop
