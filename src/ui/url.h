#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/address.h"

namespace ui {

using platform::percentEncode;

// `base` with the query fields appended, each name and value percent-encoded ("?" or "&" as
// the base already has a query or not).
std::string withQuery(const std::string& base, const std::vector<std::pair<std::string, std::string>>& fields);
// `base` with a query that is already in encoded form appended.
std::string withRawQuery(const std::string& base, const std::string& query);

// "mailto:" and the address, encoded (the "@" stays).
std::string mailtoUrl(const std::string& address);

// The donation request: the payment endpoint with cmd, hosted_button_id, on0, os0 (the amount)
// and currency_code.
std::string donationRequest(const std::string& endpoint, const std::string& hostedButtonId,
                            const std::string& amount);

// An address read from outside (the other-apps list) in the form the browser is given: blanks
// around it trimmed, only http and https accepted, and any byte that may not stand in an address
// (controls, spaces, quotes, non-ASCII) percent-encoded. Empty when the address is not usable.
std::optional<std::string> externalAddress(const std::string& raw);

}  // namespace ui
