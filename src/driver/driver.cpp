#include "driver/driver.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "driver/session.h"

namespace driver {

using nlohmann::json;

namespace {
// One answer line. Text that is not UTF-8 (a path of the machine's, say) is written with
// replacement characters rather than losing the answer.
std::string line(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

int run(const Options& o, std::istream& in, std::ostream& out) {
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(o);
    session->boot();
  } catch (const std::exception& e) {
    out << line(json{{"error", std::string("cannot start: ") + e.what()}}) << std::endl;
    return 1;
  }
  std::string text;
  while (std::getline(in, text)) {
    json answer = session->command(text);
    if (answer.is_array()) {
      // `pages` answers one object a line.
      for (auto& a : answer) out << line(a) << '\n';
      out.flush();
    } else if (!answer.is_null()) {
      out << line(answer) << std::endl;
    }
  }
  return 0;
}

}  // namespace driver
