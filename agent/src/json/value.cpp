#include "json/value.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ombrix::json {

namespace {

// First member whose name is not below `name` (byte order).
template <typename Members>
auto lower_bound_by_name(Members& members, std::string_view name) {
  return std::lower_bound(members.begin(), members.end(), name,
                          [](const Object::Member& m, std::string_view n) {
                            return std::string_view(m.first).compare(n) < 0;
                          });
}

}  // namespace

Object Object::from_members(std::vector<Member> members) {
  // A stable sort keeps equal names in arrival order, so the last of each run is the one to keep.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
  auto kept = members.begin();
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (std::next(it) != members.end() && std::next(it)->first == it->first) continue;
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  members.erase(kept, members.end());
  Object object;
  object.members_ = std::move(members);
  return object;
}

void Object::set(std::string name, Value value) {
  // Builders usually set members in ascending order, so appending needs no search.
  if (members_.empty() || members_.back().first < name) {
    members_.emplace_back(std::move(name), std::move(value));
    return;
  }
  auto it = lower_bound_by_name(members_, name);
  if (it != members_.end() && it->first == name) {
    it->second = std::move(value);
    return;
  }
  members_.emplace(it, std::move(name), std::move(value));
}

const Value* Object::find(std::string_view name) const {
  auto it = lower_bound_by_name(members_, name);
  return it != members_.end() && it->first == name ? &it->second : nullptr;
}

Value* Object::find(std::string_view name) {
  auto it = lower_bound_by_name(members_, name);
  return it != members_.end() && it->first == name ? &it->second : nullptr;
}

bool Object::erase(std::string_view name) {
  auto it = lower_bound_by_name(members_, name);
  if (it == members_.end() || it->first != name) return false;
  members_.erase(it);
  return true;
}

bool Object::operator==(const Object& other) const {
  return members_ == other.members_;
}

Value::Value(double d) {
  if (std::isfinite(d)) v_ = d;
}

double Value::to_double() const {
  switch (kind()) {
    case Kind::kUnsigned:
      return static_cast<double>(as_unsigned());
    case Kind::kSigned:
      return static_cast<double>(as_signed());
    default:
      return as_double();
  }
}

}  // namespace ombrix::json
