#include "desktop/state/wait_notices.h"

#include <array>

#include "desktop/ax/element_collection.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// What changes the walk's digest: elements come and go, take values, titles, focus, places and
// selections. Each registration messages the application, bounded like a walk's call; the first
// refused or unanswered one, or one past kObserveLimit, leaves the application polled.
constexpr std::array kNotifications = {
    ax_notification::kValueChanged,  ax_notification::kUIElementDestroyed,
    ax_notification::kCreated,       ax_notification::kFocusedUIElementChanged,
    ax_notification::kWindowCreated, ax_notification::kWindowMoved,
    ax_notification::kWindowResized, ax_notification::kTitleChanged,
    ax_notification::kLayoutChanged, ax_notification::kSelectedChildrenChanged,
};

}  // namespace

void WaitNotices::walk_begins(Pid pid) {
  if (followed_ != pid) {
    followed_ = pid;
    observer_.reset();
    observe(pid);
  }
  seen_ = observer_ ? accessibility_.notifications_received(observer_) : 0;
}

bool WaitNotices::arrived() {
  return observer_ && accessibility_.notifications_received(observer_) != seen_;
}

void WaitNotices::observe(Pid pid) {
  if (pid <= 0) return;
  ObserverCreate created = accessibility_.create_observer(pid);
  if (created.error != kAxSuccess) return;
  const ElementHandle application = accessibility_.create_application(pid);
  if (!application) return;
  accessibility_.set_messaging_timeout(application, kAxMessagingTimeout);
  const auto began = now_();
  for (const char* notification : kNotifications) {
    if (now_() - began > kObserveLimit || stopped_() ||
        accessibility_.add_notification(created.observer, application, notification) !=
            kAxSuccess) {
      return;
    }
  }
  observer_ = std::move(created.observer);
}

}  // namespace ombrix::desktop
