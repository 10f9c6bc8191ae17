#include "book/register.h"

#include "book/book.h"
#include "book/bookmark_bar.h"
#include "book/index_chapter.h"
#include "book/page_dialog.h"
#include "book/save_notice.h"

namespace book {

void registerClasses(rt::Library& lib, AppState& state) {
  // The learner's record is written beside the bookmarks and fails the same way.
  AppState* st = &state;
  state.learner.onSaveFailed = [st](const std::string& detail) { recordNotSaved(*st, detail); };
  // The book is whatever the main timeline places as `mcCon`; the rest are found inside it.
  const std::string bookSym = lib.symbolOfInstance(lib.root, "mcCon");
  if (bookSym.empty()) return;
  linkWithState<Book>(lib, bookSym, state, PageRoles::read(lib));
  if (auto s = lib.symbolOfInstance(bookSym, "clip", 1); !s.empty()) linkWithState<IndexChapter>(lib, s, state);
  if (auto s = lib.symbolOfInstance(bookSym, "mcBookMe"); !s.empty()) linkWithState<BookmarkBar>(lib, s, state);
  if (auto s = lib.symbolOfInstance(lib.root, "mcPageDialog"); !s.empty()) linkWithState<PageDialog>(lib, s, state);
}

}  // namespace book
