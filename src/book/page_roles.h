#pragma once
#include <vector>

#include "runtime/library.h"

// The pages of the book with a role of their own in its page step, as the pack gives them
// (scene.json "tables" "pageRoles"); 0 or empty where the pack names none.
struct PageRoles {
  int index = 0;            // the chapter index
  std::vector<int> scroll;  // pages whose `clip` scrolls inside `mcMask`
  int quiet = 0;            // stops no sound of its own
  int globalStop = 0;       // the platform's global stop only
  int last = 0;             // the last page: the donation buttons

  // A page's role in the book's step, the index's, the last page's and the quiet pages' first.
  enum class Role { Plain, Index, Last, Quiet, GlobalStop, Scroll };
  Role of(int page) const;
  bool scrolls(int page) const;
  // Throws, naming the field, when the table is not as described.
  static PageRoles read(const rt::Library& lib);
};
