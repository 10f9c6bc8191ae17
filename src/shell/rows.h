#pragma once
// The rows of the pack's data tables (scene.json "tables"), read with errors that name the
// table and the row: "pack table 'controllers' row 'm9': unknown action kind 'fly'".
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/library.h"

namespace rows {

// The table `name` of the library's pack as a list (empty when the pack has none); one that is
// not a list throws.
nlohmann::json table(const rt::Library& lib, const std::string& name);

class Row {
 public:
  // A row of `table`; its name is the text under `key` (a row without one throws).
  Row(const nlohmann::json& j, std::string table, const char* key = "name");
  const std::string& name() const { return name_; }
  const std::string& tableName() const { return table_; }
  const nlohmann::json& value() const { return j_; }

  [[noreturn]] void bad(const std::string& what) const;
  // A text ("" when absent), a flag (false when absent), a whole number (it must be there), a
  // list (empty when absent); a value of another type throws.
  std::string text(const char* key) const;
  bool flag(const char* key) const;
  int whole(const char* key) const;
  const nlohmann::json& list(const char* key) const;
  // The row's kind ("kind"; `fallback` when absent).
  std::string kind(const std::string& fallback) const;

 private:
  const nlohmann::json& j_;
  std::string table_, name_;
};

[[noreturn]] void bad(const std::string& table, const std::string& row, const std::string& what);

}  // namespace rows
