#include "adapters/linux_desktop/x_clipboard.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace ombrix::linux_desktop {
namespace {

// The targets the agent serves its text as: UTF-8 under the names applications ask for.
constexpr std::array<const char*, 4> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8",
                                                     "TEXT", "STRING"};

}  // namespace

std::unique_ptr<XClipboard> XClipboard::open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // An unmapped window of its own: the selection's owner and the requests' property holder.
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<XClipboard>(new XClipboard(display, window, pipe_ends[0], pipe_ends[1]));
}

XClipboard::XClipboard(Display* display, Window window, int wake_read, int wake_write)
    : display_(display),
      window_(window),
      wake_read_(wake_read),
      wake_write_(wake_write),
      clipboard_(XInternAtom(display, "CLIPBOARD", False)),
      targets_(XInternAtom(display, "TARGETS", False)),
      utf8_(XInternAtom(display, "UTF8_STRING", False)),
      property_(XInternAtom(display, "OMBRIX_CLIPBOARD", False)),
      incr_(XInternAtom(display, "INCR", False)) {
  // An incremental answer comes piece by piece in the property, each announced by its change.
  XSelectInput(display_, window_, PropertyChangeMask);
  XFlush(display_);
  thread_ = std::thread([this] { serve(); });
}

XClipboard::~XClipboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const char wake = 0;
  [[maybe_unused]] const ssize_t written = write(wake_write_, &wake, 1);
  thread_.join();
  // Closing the connection gives the selection up.
  XCloseDisplay(display_);
  close(wake_read_);
  close(wake_write_);
}

void XClipboard::run(const std::function<void()>& task) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    tasks_.emplace_back([&] {
      task();
      std::lock_guard inner(mutex_);
      done = true;
      changed_.notify_all();
    });
  }
  const char wake = 0;
  [[maybe_unused]] const ssize_t written = write(wake_write_, &wake, 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done; });
}

std::optional<XClipboard::Conversion> XClipboard::convert(Atom target) {
  {
    std::lock_guard lock(mutex_);
    pending_ = target;
    answered_.reset();
  }
  run([&] {
    incremental_target_.reset();
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XFlush(display_);
  });
  std::unique_lock lock(mutex_);
  const auto limit = std::chrono::steady_clock::now() + kClipboardTransferLimit;
  bool in_time = false;
  for (;;) {
    const std::uint64_t pieces = pieces_;
    const auto deadline = std::min(limit, std::chrono::steady_clock::now() + kClipboardWait);
    in_time = changed_.wait_until(lock, deadline,
                                  [&] { return answered_.has_value() || pieces_ != pieces; });
    // Each piece of an incremental answer gives the owner time for the next.
    if (!in_time || answered_) break;
  }
  pending_.reset();
  if (!in_time) return std::nullopt;
  std::optional<Conversion> conversion = std::move(*answered_);
  answered_.reset();
  return conversion;
}

std::optional<std::vector<std::string>> XClipboard::targets() {
  const std::optional<Conversion> conversion = convert(targets_);
  if (!conversion || conversion->type != XA_ATOM) return std::nullopt;
  std::vector<Atom> atoms(conversion->bytes.size() / sizeof(long));
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    long value = 0;
    std::memcpy(&value, conversion->bytes.data() + i * sizeof(long), sizeof(long));
    atoms[i] = static_cast<Atom>(value);
  }
  std::vector<std::string> names;
  run([&] {
    for (const Atom atom : atoms) {
      if (char* name = XGetAtomName(display_, atom)) {
        names.emplace_back(name);
        XFree(name);
      }
    }
  });
  return names;
}

std::optional<std::string> XClipboard::text() {
  const std::optional<Conversion> conversion = convert(utf8_);
  if (!conversion || conversion->type != utf8_) return std::nullopt;
  return std::string(conversion->bytes.begin(), conversion->bytes.end());
}

void XClipboard::clear() {
  run([&] {
    if (served_ && XGetSelectionOwner(display_, clipboard_) == window_) {
      XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
    }
    served_.reset();
    XFlush(display_);
  });
}

bool XClipboard::set_text(std::string_view text) {
  bool owned = false;
  run([&] {
    served_ = std::string(text);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    owned = XGetSelectionOwner(display_, clipboard_) == window_;
    if (!owned) served_.reset();
  });
  return owned;
}

void XClipboard::serve() {
  std::array<pollfd, 2> watched = {
      {{ConnectionNumber(display_), POLLIN, 0}, {wake_read_, POLLIN, 0}}};
  for (;;) {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      tasks.swap(tasks_);
    }
    for (const auto& task : tasks) task();
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      handle(event);
    }
    poll(watched.data(), watched.size(), -1);
    char drained[64];
    while (read(wake_read_, drained, sizeof drained) > 0) {
    }
  }
}

void XClipboard::handle(XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      answer(event.xselectionrequest);
      break;
    case SelectionClear:
      // Another application copied: the agent's text is no longer the clipboard's.
      served_.reset();
      break;
    case SelectionNotify: {
      const XSelectionEvent& notify = event.xselection;
      std::optional<Conversion> conversion;
      if (notify.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Up to 64 MiB in one piece; the property is deleted as it is read, which tells an
        // owner answering incrementally to send its first piece.
        if (XGetWindowProperty(display_, window_, notify.property, 0, 16L * 1024 * 1024, True,
                               AnyPropertyType, &type, &format, &count, &remaining,
                               &data) == Success &&
            remaining == 0) {
          const std::size_t unit =
              format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
          conversion = Conversion{type, std::vector<unsigned char>(data, data + count * unit)};
        }
        if (data) XFree(data);
      }
      if (conversion && conversion->type == incr_ && notify.property == property_) {
        incremental_target_ = notify.target;
        incremental_ = Conversion{};
        break;
      }
      conclude(notify.target, std::move(conversion));
      break;
    }
    case PropertyNotify:
      if (event.xproperty.window == window_ && event.xproperty.atom == property_ &&
          event.xproperty.state == PropertyNewValue && incremental_target_) {
        read_piece();
      }
      break;
    default:
      break;
  }
}

void XClipboard::conclude(Atom target, std::optional<Conversion> conversion) {
  std::lock_guard lock(mutex_);
  if (pending_ == target) {
    answered_ = std::move(conversion);
    changed_.notify_all();
  }
}

// One piece of an incremental answer; an empty one ends it.
void XClipboard::read_piece() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(display_, window_, property_, 0, 16L * 1024 * 1024, True, AnyPropertyType,
                         &type, &format, &count, &remaining, &data) == Success &&
      remaining == 0 && (format == 8 || count == 0);
  const Atom target = *incremental_target_;
  if (read && count > 0 && incremental_.bytes.size() + count <= kClipboardMaxBytes) {
    incremental_.type = type;
    incremental_.bytes.insert(incremental_.bytes.end(), data, data + count);
    if (data) XFree(data);
    std::lock_guard lock(mutex_);
    ++pieces_;
    changed_.notify_all();
    return;
  }
  if (data) XFree(data);
  incremental_target_.reset();
  // A piece that could not be read, or one past the limit, fails the whole answer.
  std::optional<Conversion> conversion;
  if (read && count == 0) conversion = std::move(incremental_);
  incremental_ = Conversion{};
  conclude(target, std::move(conversion));
}

void XClipboard::answer(const XSelectionRequestEvent& request) {
  // Clients before ICCCM 2 name no property: the target's name serves as one.
  const Atom property = request.property != None ? request.property : request.target;
  const bool served = request.selection == clipboard_ && served_ &&
                      write_property(request.requestor, property, request.target);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = served ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

bool XClipboard::write_property(Window requestor, Atom property, Atom target) {
  if (target == targets_) {
    std::vector<Atom> offered = {targets_};
    for (const char* name : kTextTargets) offered.push_back(XInternAtom(display_, name, False));
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered.data()),
                    static_cast<int>(offered.size()));
    return true;
  }
  bool text_target = false;
  for (const char* name : kTextTargets) text_target |= target == XInternAtom(display_, name, False);
  // Without INCR a reply must fit one request.
  const long limit = XExtendedMaxRequestSize(display_) > 0 ? XExtendedMaxRequestSize(display_)
                                                           : XMaxRequestSize(display_);
  if (!text_target || static_cast<long>(served_->size()) > limit * 4 - 1024) return false;
  XChangeProperty(display_, requestor, property, target == XA_STRING ? XA_STRING : utf8_, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(served_->data()),
                  static_cast<int>(served_->size()));
  return true;
}

}  // namespace ombrix::linux_desktop
