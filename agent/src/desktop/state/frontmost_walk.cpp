#include "desktop/state/frontmost_walk.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "desktop/attributes/attributes.h"
#include "desktop/attributes/frame.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {

std::optional<FrontmostWalk> walk_frontmost(Accessibility& ax, Pid pid, TreeRequests& requests,
                                            const Rect& visible, std::uint64_t max_elements,
                                            const std::function<bool(Pid)>& withheld_owner,
                                            std::vector<ElementHandle>& references,
                                            const CallControl* control, const MonotonicClock& clock,
                                            const PreparedQuery* query) {
  const ProcessMessagingTimeout bounded(ax);
  WalkOptions options;
  options.clock = clock;
  options.control = control;
  // The budget covers preparing the application too: against one that never answers, its
  // three calls already take three timeouts.
  options.deadline = walk_deadline(options.clock());
  const auto app = prepare_app_for_collection(ax, pid);
  if (!app) return std::nullopt;
  const auto now = options.clock();
  const auto asked = ask_for_tree(ax, app->application, pid, requests, now, control);
  options.visible = visible;
  options.max_elements = max_elements;
  options.query = query;
  // The application itself was checked by the caller; only elements of other processes ask.
  options.withheld_owner = [&](Pid owner) { return owner != pid && withheld_owner(owner); };
  FrontmostWalk walk;
  collect_elements(ax, app->root, options, references, walk.collection);
  walk.web_area_building = walk.collection.empty_web_area && now - asked < kTreeBuildTime;
  // A stopped walk's answer is dropped: no more calls for it.
  const bool stopped = control != nullptr && control->stop_requested();
  if (app->root_is_window && !stopped) {
    walk.window = read_text_attribute(ax, app->root, ax_attribute::kTitle);
  }
  return walk;
}

std::function<bool(Pid)> asked_once_per_process(std::function<bool(Pid)> withholds) {
  auto answers = std::make_shared<std::unordered_map<Pid, bool>>();
  return [answers, withholds = std::move(withholds)](Pid owner) {
    const auto [entry, added] = answers->try_emplace(owner, false);
    if (added) entry->second = withholds(owner);
    return entry->second;
  };
}

namespace {

// FNV-1a over the digest's fields, each closed so that neighbours cannot run into each other.
class Digest {
 public:
  void add(std::string_view text) {
    add_bytes(text);
    add_number(text.size());
  }
  void add(const std::optional<std::string>& text) {
    add(text.has_value());
    if (text) add(std::string_view(*text));
  }
  void add(bool flag) { add_number(flag ? 1 : 0); }
  void add_number(std::uint64_t number) {
    for (int shift = 0; shift < 64; shift += 8) mix(static_cast<unsigned char>(number >> shift));
  }
  std::uint64_t value() const { return hash_; }

 private:
  void add_bytes(std::string_view bytes) {
    for (const char byte : bytes) mix(static_cast<unsigned char>(byte));
  }
  void mix(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ULL;
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t screen_digest(Pid pid, const std::optional<FrontmostWalk>& walk) {
  Digest digest;
  digest.add_number(static_cast<std::uint64_t>(static_cast<std::int64_t>(pid)));
  digest.add(walk.has_value());
  if (!walk) return digest.value();
  digest.add(walk->window);
  digest.add(walk->collection.truncated);
  digest.add(walk->web_area_building);
  for (const ListedElement& element : walk->collection.elements) {
    digest.add_number(element.id);
    digest.add(element.role);
    // As the answer gives the frame: a move below half a point is no change.
    const Rect& frame = element.frame;
    for (const double side : {frame.x, frame.y, frame.width, frame.height}) {
      digest.add_number(static_cast<std::uint64_t>(round_coordinate(side)));
    }
    digest.add(element.label);
    digest.add(element.value);
    digest.add(element.disabled);
    digest.add(element.focused);
    digest.add(element.secure);
  }
  return digest.value();
}

}  // namespace ombrix::desktop
