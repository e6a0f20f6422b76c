#pragma once

// The X CLIPBOARD selection as the workspace's pasteboard. X keeps no
// clipboard contents: the application that copied serves them on request for
// as long as it runs. So the agent owns the selection for text it writes and
// answers every request for it from a thread of its own, over a connection of
// its own; reading asks the current owner to convert the selection and waits
// for the answer at most kClipboardWait. When the agent exits its connection
// closes and the selection has no owner: its text stays available only if a
// clipboard manager took a copy meanwhile. The agent serves its text in one
// piece (a text beyond the server's largest request is refused); it reads
// what owners send in pieces (ICCCM INCR, as toolkits do for large texts),
// each piece within kClipboardWait of the last, the whole within
// kClipboardTransferLimit and at most kClipboardMaxBytes.

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ombrix::linux_desktop {

inline constexpr std::chrono::milliseconds kClipboardWait{1000};
inline constexpr std::chrono::milliseconds kClipboardTransferLimit{10000};
inline constexpr std::size_t kClipboardMaxBytes = 64U * 1024 * 1024;

class XClipboard {
 public:
  // Nothing when no connection or window can be made.
  static std::unique_ptr<XClipboard> open();
  ~XClipboard();
  XClipboard(const XClipboard&) = delete;
  XClipboard& operator=(const XClipboard&) = delete;

  // The owner's TARGETS as atom names; nothing without an owner or an answer in time.
  std::optional<std::vector<std::string>> targets();
  // The selection as UTF8_STRING; nothing without an owner, text or an answer in time.
  std::optional<std::string> text();
  // Gives up the selection if the agent owns it.
  void clear();
  // Takes the selection and serves `text` from now on; false when the server refused.
  bool set_text(std::string_view text);

 private:
  XClipboard(Display* display, Window window, int wake_read, int wake_write);

  // A conversion of the selection to `target`: its bytes and type, or nothing.
  struct Conversion {
    Atom type = None;
    std::vector<unsigned char> bytes;
  };
  std::optional<Conversion> convert(Atom target);
  // Runs `task` on the serving thread and waits for it.
  void run(const std::function<void()>& task);
  void serve();
  void handle(XEvent& event);
  void answer(const XSelectionRequestEvent& request);
  // The answer to the pending conversion, for the waiting reader.
  void conclude(Atom target, std::optional<Conversion> conversion);
  void read_piece();
  bool write_property(Window requestor, Atom property, Atom target);

  Display* display_;
  Window window_;
  int wake_read_;
  int wake_write_;
  Atom clipboard_, targets_, utf8_, property_, incr_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  // A conversion asked for and not yet answered; its answer when it comes.
  std::optional<Atom> pending_;
  std::optional<std::optional<Conversion>> answered_;
  std::uint64_t pieces_ = 0;  // counts the pieces of an incremental answer as they come

  // Serving thread only.
  std::optional<std::string> served_;
  // An incremental answer being received: its target and what came so far.
  std::optional<Atom> incremental_target_;
  Conversion incremental_;

  std::thread thread_;
};

}  // namespace ombrix::linux_desktop
