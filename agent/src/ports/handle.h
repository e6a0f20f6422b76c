#pragma once

// Owning handles for the platform's reference-counted objects (accessibility
// elements and observers, events, running applications, capture objects). The platform decides
// what a reference is and how it is counted; a handle only pairs the opaque
// reference with its retain and release functions, so ownership is explicit:
// copying retains, destruction releases, `adopt` takes over a reference the
// platform handed out already retained, `retain` takes a new one on a borrowed
// reference. The adapter that issued a reference must outlive every handle to it.

#include <utility>

namespace ombrix::desktop {

struct RefCounting {
  void (*retain)(const void* ref) noexcept;
  void (*release)(const void* ref) noexcept;
};

template <typename Tag>
class Handle {
 public:
  Handle() = default;

  // Takes over a reference the caller already owns (a platform Create or Copy).
  static Handle adopt(const void* ref, const RefCounting& counting) {
    return Handle(ref, ref ? &counting : nullptr);
  }
  // Takes a reference of its own on a borrowed one (a platform Get).
  static Handle retain(const void* ref, const RefCounting& counting) {
    if (ref) counting.retain(ref);
    return adopt(ref, counting);
  }

  Handle(const Handle& other) : ref_(other.ref_), counting_(other.counting_) {
    if (ref_) counting_->retain(ref_);
  }
  Handle(Handle&& other) noexcept
      : ref_(std::exchange(other.ref_, nullptr)),
        counting_(std::exchange(other.counting_, nullptr)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(ref_, other.ref_);
    std::swap(counting_, other.counting_);
    return *this;
  }
  ~Handle() { reset(); }

  void reset() noexcept {
    if (ref_) counting_->release(ref_);
    ref_ = nullptr;
    counting_ = nullptr;
  }

  // The opaque reference, borrowed; only the issuing adapter interprets it.
  const void* get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  // Whether the reference is counted by `counting`: an adapter issuing references of
  // several kinds tells them apart by it.
  bool counted_by(const RefCounting& counting) const { return counting_ == &counting; }

  // Same platform object.
  friend bool operator==(const Handle& a, const Handle& b) { return a.ref_ == b.ref_; }

 private:
  Handle(const void* ref, const RefCounting* counting) : ref_(ref), counting_(counting) {}

  const void* ref_ = nullptr;
  const RefCounting* counting_ = nullptr;
};

using ElementHandle = Handle<struct ElementTag>;
using EventHandle = Handle<struct EventTag>;
using EventSourceHandle = Handle<struct EventSourceTag>;
using ApplicationHandle = Handle<struct ApplicationTag>;
using ObserverHandle = Handle<struct ObserverTag>;

}  // namespace ombrix::desktop
