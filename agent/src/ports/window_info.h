#pragma once

// The keys of one window's dictionary in the window server's window list (Apple's
// kCGWindow... names), written once.

namespace ombrix::desktop::window_info {

inline constexpr char kNumber[] = "kCGWindowNumber";
inline constexpr char kLayer[] = "kCGWindowLayer";
inline constexpr char kBounds[] = "kCGWindowBounds";
inline constexpr char kOwnerPid[] = "kCGWindowOwnerPID";
inline constexpr char kOwnerName[] = "kCGWindowOwnerName";
inline constexpr char kName[] = "kCGWindowName";
inline constexpr char kAlpha[] = "kCGWindowAlpha";

}  // namespace ombrix::desktop::window_info
