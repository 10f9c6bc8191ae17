#pragma once
// Pending notifications as the desktop and the web keep them between runs: a list of
// {"id", "due", "title", "message", "action"}.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace platform {

// Read field by field, as a store written by anyone may hold anything: a field of the wrong
// type gets its default (id 0, empty texts) and a line in `complaints`; an entry without a due
// time that can be read, or that is no object, is dropped with one; anything but a list gives
// none.
std::vector<Notification> readNotifications(const nlohmann::json& kept, std::vector<std::string>* complaints);
nlohmann::json notificationsJson(const std::vector<Notification>& pending);

}  // namespace platform
