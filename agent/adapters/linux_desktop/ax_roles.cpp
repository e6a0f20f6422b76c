#include "adapters/linux_desktop/ax_roles.h"

namespace ombrix::linux_desktop {

AxRole ax_role(AtspiRole role, StateBits states) {
  const bool editable = has_state(states, ATSPI_STATE_EDITABLE);
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
      return {"AXButton", ""};
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
      return {"AXMenuButton", ""};
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return {"AXCheckBox", "AXToggle"};
    case ATSPI_ROLE_CHECK_BOX:
      return {"AXCheckBox", ""};
    case ATSPI_ROLE_RADIO_BUTTON:
      return {"AXRadioButton", ""};
    case ATSPI_ROLE_COMBO_BOX:
      return {editable ? "AXComboBox" : "AXPopUpButton", ""};
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_MENU:
      return {"AXMenuItem", ""};
    case ATSPI_ROLE_MENU_BAR:
      return {"AXMenuBar", ""};
    case ATSPI_ROLE_POPUP_MENU:
      return {"AXMenu", ""};
    case ATSPI_ROLE_PASSWORD_TEXT:
      return {"AXTextField", "AXSecureTextField"};
    case ATSPI_ROLE_ENTRY:
      // A browser's <textarea> is an entry on several lines.
      return {has_state(states, ATSPI_STATE_MULTI_LINE) ? "AXTextArea" : "AXTextField", ""};
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_TERMINAL:
      if (!editable) return {"AXStaticText", ""};
      return {has_state(states, ATSPI_STATE_MULTI_LINE) ? "AXTextArea" : "AXTextField", ""};
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_PAGE:  // a document viewer's page
      // A word processor's body: the Mac shows a document one edits as a text area.
      return {editable ? "AXTextArea" : "AXStaticText", ""};
    case ATSPI_ROLE_SPIN_BUTTON:
      return {"AXIncrementor", ""};
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_DIAL:
      return {"AXSlider", ""};
    case ATSPI_ROLE_SCROLL_BAR:
      return {"AXScrollBar", ""};
    case ATSPI_ROLE_DATE_EDITOR:
      return {"AXDateField", ""};
    case ATSPI_ROLE_COLOR_CHOOSER:
      return {"AXColorWell", ""};
    case ATSPI_ROLE_LINK:
      return {"AXLink", ""};
    case ATSPI_ROLE_PAGE_TAB:
      return {"AXTab", ""};
    case ATSPI_ROLE_PAGE_TAB_LIST:
      return {"AXTabGroup", ""};
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE_ITEM:
      return {"AXRow", ""};
    case ATSPI_ROLE_TABLE_CELL:
      return {"AXCell", ""};
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
      return {"AXList", ""};
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE:
      return {"AXTable", ""};
    case ATSPI_ROLE_TREE:
      return {"AXOutline", ""};
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
    case ATSPI_ROLE_DESKTOP_ICON:
      return {"AXImage", ""};
    case ATSPI_ROLE_HEADING:
      return {"AXHeading", ""};
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_ACCELERATOR_LABEL:
      return {"AXStaticText", ""};
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_LEVEL_BAR:
      return {"AXProgressIndicator", ""};
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
      return {"AXWindow", "AXStandardWindow"};
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
      return {"AXWindow", "AXDialog"};
    case ATSPI_ROLE_APPLICATION:
      return {"AXApplication", ""};
    case ATSPI_ROLE_TOOL_BAR:
      return {"AXToolbar", ""};
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
      return {"AXScrollArea", ""};
    case ATSPI_ROLE_SPLIT_PANE:
      return {"AXSplitGroup", ""};
    case ATSPI_ROLE_SEPARATOR:
      return {"AXSplitter", ""};
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
      return {"AXWebArea", ""};
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_HEADER:
    case ATSPI_ROLE_FOOTER:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_GLASS_PANE:
    case ATSPI_ROLE_OPTION_PANE:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_INFO_BAR:
    case ATSPI_ROLE_NOTIFICATION:
      return {"AXGroup", ""};
    default:
      return {"AXUnknown", ""};
  }
}

bool is_enabled(StateBits states) {
  return has_state(states, ATSPI_STATE_ENABLED) || has_state(states, ATSPI_STATE_SENSITIVE);
}

bool is_window_role(AtspiRole role) {
  return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG ||
         role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

bool is_menu_role(AtspiRole role) {
  return role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU;
}

bool is_shown(AtspiRole role, StateBits states, bool marks_showing) {
  // An application is no widget: it has no showing state of its own.
  if (role == ATSPI_ROLE_APPLICATION) return true;
  return has_state(states, marks_showing ? ATSPI_STATE_SHOWING : ATSPI_STATE_VISIBLE);
}

std::optional<std::size_t> press_action(std::span<const std::string> names) {
  // Best first: an element offering several (a toggle button's "click" and "toggle") is
  // pressed the way a person clicks it.
  static constexpr std::string_view kPressActions[] = {
      "click", "press",   "activate", "jump", "toggle",
      "check", "uncheck", "switch",   "open", "dodefault"};  // Chromium's default action
  std::optional<std::size_t> chosen;
  std::size_t rank = std::size(kPressActions);
  for (std::size_t index = 0; index < names.size(); ++index) {
    std::string lowered = names[index];
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (std::size_t r = 0; r < rank; ++r) {
      if (kPressActions[r] == lowered) {
        chosen = index;
        rank = r;
      }
    }
  }
  // The first action is the default one; alone and unnamed (LibreOffice's menus), it is what a
  // press means.
  if (!chosen && names.size() == 1 && names.front().empty()) chosen = 0;
  return chosen;
}

ValueSource value_source(std::string_view ax_role) {
  if (ax_role == "AXTextField" || ax_role == "AXTextArea" || ax_role == "AXComboBox" ||
      ax_role == "AXStaticText") {
    return ValueSource::kText;
  }
  if (ax_role == "AXSlider" || ax_role == "AXIncrementor" || ax_role == "AXProgressIndicator" ||
      ax_role == "AXScrollBar") {
    return ValueSource::kNumber;
  }
  if (ax_role == "AXCheckBox" || ax_role == "AXRadioButton") return ValueSource::kCheckState;
  return ValueSource::kNone;
}

bool title_is_value(std::string_view ax_role) {
  return ax_role == "AXStaticText";
}

}  // namespace ombrix::linux_desktop
