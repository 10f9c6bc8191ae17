/*
 * Parses a pack table from its JSON text and reads typed values out of its rows. The row readers
 * report a value of the wrong type through bad, which throws, so the code after a check can rely
 * on the type. Row keeps a reference to its JSON, so the parsed table must outlive its rows.
 */
#include "shell/rows.h"

#include <stdexcept>

namespace rows {

using nlohmann::json;

void bad(const std::string& table, const std::string& row, const std::string& what) {
  throw std::runtime_error("pack table '" + table + "'" + (row.empty() ? "" : " row '" + row + "'") + ": " + what);
}

json table(const rt::Library& lib, const std::string& name) {
  auto it = lib.tables.find(name);
  if (it == lib.tables.end()) return json::array();
  // With exceptions off, malformed text gives a discarded value, which fails the array test and is
  // reported by table name.
  json j = json::parse(it->second, nullptr, false);
  if (!j.is_array()) bad(name, "", "is not a list");
  return j;
}

Row::Row(const nlohmann::json& j, std::string table, const char* key) : j_(j), table_(std::move(table)) {
  if (!j_.is_object()) rows::bad(table_, "", "a row is not an object");
  if (j_.contains(key) && !j_[key].is_string()) rows::bad(table_, "", std::string("'") + key + "' is not a text");
  if (j_.contains(key)) name_ = j_[key].get<std::string>();
  // An empty name is refused like a missing one.
  if (name_.empty()) rows::bad(table_, "", std::string("a row has no '") + key + "'");
}

void Row::bad(const std::string& what) const { rows::bad(table_, name_, what); }

std::string Row::text(const char* key) const {
  if (!j_.contains(key)) return "";
  if (!j_[key].is_string()) bad(std::string("'") + key + "' is not a text");
  return j_[key].get<std::string>();
}

bool Row::flag(const char* key) const {
  if (!j_.contains(key)) return false;
  if (!j_[key].is_boolean()) bad(std::string("'") + key + "' is not true or false");
  return j_[key].get<bool>();
}

int Row::whole(const char* key) const {
  if (!j_.contains(key) || !j_[key].is_number_integer()) bad(std::string("'") + key + "' is not a whole number");
  return j_[key].get<int>();
}

const nlohmann::json& Row::list(const char* key) const {
  // Static, because the caller gets a reference that must outlast this call.
  static const nlohmann::json none = nlohmann::json::array();
  if (!j_.contains(key)) return none;
  if (!j_[key].is_array()) bad(std::string("'") + key + "' is not a list");
  return j_[key];
}

std::string Row::kind(const std::string& fallback) const {
  // A kind present but empty also takes the fallback.
  std::string k = text("kind");
  return k.empty() ? fallback : k;
}

}  // namespace rows
