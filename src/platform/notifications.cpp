/*
 * Converts pending notifications to a JSON list and back. Reading checks each entry by itself, so
 * a bad one costs only itself or one of its fields, and each problem adds a line to `complaints`
 * when the caller passed a list for them. Numbers go through wholeNumber(), which refuses what an
 * int64 cannot hold.
 */
#include "platform/notifications.h"

#include <cmath>
#include <limits>

namespace platform {

using nlohmann::json;

namespace {

std::optional<int64_t> wholeNumber(const json& v) {
  if (v.is_number_integer()) {
    // Converting a larger unsigned value would wrap it to a negative number.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The bound lies below 2^63 (about 9.22e18), so llround cannot overflow. A fraction is
    // rounded: 2.5 gives 3.
    if (std::isfinite(d) && std::abs(d) < 9.0e18) return static_cast<int64_t>(std::llround(d));
  }
  return std::nullopt;
}

// A value as a log line quotes it: cut short.
std::string shown(const json& v) {
  // With the default handler, dump() throws on invalid UTF-8; replacing the bad bytes lets any
  // stored text be quoted.
  std::string d = v.dump(-1, ' ', false, json::error_handler_t::replace);
  return d.size() > 40 ? d.substr(0, 40) + "..." : d;
}

}  // namespace

std::vector<Notification> readNotifications(const json& kept, std::vector<std::string>* complaints) {
  std::vector<Notification> out;
  auto complain = [&](const std::string& what) {
    if (complaints) complaints->push_back("pending notifications: " + what);
  };
  // Null counts as nothing stored yet and brings no complaint.
  if (kept.is_null()) return out;
  if (!kept.is_array()) {
    complain(std::string("a ") + kept.type_name() + ", not a list; none are kept");
    return out;
  }
  int n = 0;
  for (const json& j : kept) {
    // Dropped entries count too, so the number in a complaint is the position in the list, from 1.
    ++n;
    const std::string entry = "entry " + std::to_string(n);
    if (!j.is_object()) {
      complain(entry + " is " + j.type_name() + ", not an object; dropped");
      continue;
    }
    auto due = j.contains("due") ? wholeNumber(j["due"]) : std::nullopt;
    if (!due) {
      complain(entry + " has no due time (" + (j.contains("due") ? shown(j["due"]) : "none") + "); dropped");
      continue;
    }
    Notification x;
    x.dueMs = *due;
    if (auto it = j.find("id"); it != j.end()) {
      auto id = wholeNumber(*it);
      // Checked before narrowing: 3000000000 is a whole number but does not fit a 32-bit int, so
      // the id stays at its default.
      if (id && *id >= std::numeric_limits<int>::min() && *id <= std::numeric_limits<int>::max())
        x.id = static_cast<int>(*id);
      else
        complain(entry + ": id " + shown(*it) + " is no number; 0 instead");
    }
    for (auto [field, into] : {std::pair<const char*, std::string*>{"title", &x.title},
                               {"message", &x.message},
                               {"action", &x.action}}) {
      auto it = j.find(field);
      if (it == j.end()) continue;
      if (it->is_string())
        *into = it->get<std::string>();
      else
        complain(entry + ": " + field + " " + shown(*it) + " is no text; empty instead");
    }
    out.push_back(std::move(x));
  }
  return out;
}

// The keys must match those readNotifications() looks up. No notifications give an empty list, not
// null.
json notificationsJson(const std::vector<Notification>& pending) {
  json list = json::array();
  for (const Notification& n : pending)
    list.push_back({{"id", n.id}, {"due", n.dueMs}, {"title", n.title}, {"message", n.message}, {"action", n.action}});
  return list;
}

}  // namespace platform
