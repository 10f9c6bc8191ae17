#pragma once
// The kinds of the pack's controllers table: a row's "kind" ("lesson" when it names none) is
// the code that makes its symbol, and says what of it the learner's record counts. One entry a
// kind, in page_kinds.cpp; the rows are data.
#include <set>
#include <string>

#include "runtime/library.h"
#include "shell/app_state.h"
#include "shell/rows.h"

namespace app {

struct PageKind {
  const char* name;
  // Links the row's symbol (and any of the kind's own) to its class, made with the row.
  void (*link)(rt::Library& lib, const rows::Row& row, AppState& state);
  // The items the row's symbol, placed on `page`, speaks on a tap (null: none).
  void (*items)(const rt::Library& lib, const rows::Row& row, int page, std::set<std::string>& out);
};

// The kind of that name, or null.
const PageKind* pageKind(const std::string& name);

// Links every row of the controllers table to its kind's class, and gives the learner's record
// the book's chapters with the items of their pages. A row of a kind the app does not know
// throws, naming it.
void linkPageKinds(rt::Library& lib, AppState& state);

}  // namespace app
