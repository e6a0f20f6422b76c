#pragma once

// The names of the accessibility attributes, actions and notifications the agent reads, sets,
// performs and observes (Apple's kAX...Attribute, kAX...Action and kAX...Notification strings),
// written once. Roles are data the element list passes on; their names stay where each is told
// apart.

namespace ombrix::desktop {

namespace ax_attribute {
inline constexpr char kRole[] = "AXRole";
inline constexpr char kSubrole[] = "AXSubrole";
inline constexpr char kTitle[] = "AXTitle";
inline constexpr char kDescription[] = "AXDescription";
inline constexpr char kPlaceholderValue[] = "AXPlaceholderValue";
inline constexpr char kHelp[] = "AXHelp";
inline constexpr char kValue[] = "AXValue";
inline constexpr char kPosition[] = "AXPosition";
inline constexpr char kSize[] = "AXSize";
inline constexpr char kEnabled[] = "AXEnabled";
inline constexpr char kFocused[] = "AXFocused";
inline constexpr char kChildren[] = "AXChildren";
// Of an application.
inline constexpr char kFrontmost[] = "AXFrontmost";
inline constexpr char kManualAccessibility[] = "AXManualAccessibility";
inline constexpr char kEnhancedUserInterface[] = "AXEnhancedUserInterface";
inline constexpr char kFocusedWindow[] = "AXFocusedWindow";
inline constexpr char kMainWindow[] = "AXMainWindow";
inline constexpr char kWindows[] = "AXWindows";
inline constexpr char kMenuBar[] = "AXMenuBar";
inline constexpr char kExtrasMenuBar[] = "AXExtrasMenuBar";
// Of a menu item.
inline constexpr char kMenuItemMarkChar[] = "AXMenuItemMarkChar";
inline constexpr char kMenuItemCmdChar[] = "AXMenuItemCmdChar";
inline constexpr char kMenuItemCmdModifiers[] = "AXMenuItemCmdModifiers";
inline constexpr char kMenuItemCmdGlyph[] = "AXMenuItemCmdGlyph";
inline constexpr char kMenuItemCmdVirtualKey[] = "AXMenuItemCmdVirtualKey";
// Of a window.
inline constexpr char kMinimized[] = "AXMinimized";
inline constexpr char kCloseButton[] = "AXCloseButton";
}  // namespace ax_attribute

namespace ax_action {
inline constexpr char kPress[] = "AXPress";
inline constexpr char kCancel[] = "AXCancel";
inline constexpr char kRaise[] = "AXRaise";
}  // namespace ax_action

namespace ax_notification {
inline constexpr char kValueChanged[] = "AXValueChanged";
inline constexpr char kUIElementDestroyed[] = "AXUIElementDestroyed";
inline constexpr char kCreated[] = "AXCreated";
inline constexpr char kFocusedUIElementChanged[] = "AXFocusedUIElementChanged";
inline constexpr char kWindowCreated[] = "AXWindowCreated";
inline constexpr char kWindowMoved[] = "AXWindowMoved";
inline constexpr char kWindowResized[] = "AXWindowResized";
inline constexpr char kTitleChanged[] = "AXTitleChanged";
inline constexpr char kLayoutChanged[] = "AXLayoutChanged";
inline constexpr char kSelectedChildrenChanged[] = "AXSelectedChildrenChanged";
}  // namespace ax_notification

}  // namespace ombrix::desktop
