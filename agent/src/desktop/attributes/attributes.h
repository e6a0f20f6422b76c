#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/attributes/frame.h"
#include "ports/accessibility.h"
#include "ports/handle.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// The owned value of an attribute; absent when the read fails or gives no value.
std::optional<PlatformValue> copy_attribute(Accessibility& ax, const ElementHandle& element,
                                            std::string_view attribute);

// A string attribute as the element list shows it (see tidy_ui_text); absent for a failed
// read, another kind of value, or a text that is blank.
std::optional<std::string> read_text_attribute(Accessibility& ax, const ElementHandle& element,
                                               std::string_view attribute);
// A boolean attribute; absent for a failed read or another kind of value.
std::optional<bool> read_bool_attribute(Accessibility& ax, const ElementHandle& element,
                                        std::string_view attribute);
// AXPosition and AXSize together; absent unless both read as a point and a size.
std::optional<Rect> read_frame(Accessibility& ax, const ElementHandle& element);

// The conversions behind the readers, for values already copied (one by one or batched).
std::optional<std::string> text_from_value(const std::optional<PlatformValue>& value);
std::optional<bool> bool_from_value(const std::optional<PlatformValue>& value);
std::optional<Rect> frame_from_values(const std::optional<PlatformValue>& position,
                                      const std::optional<PlatformValue>& size);

// The elements held by an array value, borrowed from it (the array must outlive the list);
// empty for any other kind. Entries that are not elements are skipped.
std::vector<const ElementHandle*> element_list(const PlatformValue& value);

}  // namespace ombrix::desktop
