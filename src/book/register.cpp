#include "book/register.h"

#include "book/book.h"
#include "book/bookmark_bar.h"
#include "book/index_chapter.h"
#include "book/page_dialog.h"

namespace book {

std::string symbolOfInstance(const rt::Library& lib, const std::string& in, const std::string& instance,
                             int frame) {
  auto s = lib.find(in);
  if (!s) return "";
  for (auto& p : s->placements)
    if (p.name == instance && p.type == rt::Placement::Type::Symbol && (frame == 0 || p.spans(frame)))
      return p.symbol;
  return "";
}

void registerClasses(rt::Library& lib) {
  // The book is whatever the main timeline places as `mcCon`; the rest are found inside it.
  const std::string bookSym = symbolOfInstance(lib, lib.root, "mcCon");
  if (bookSym.empty()) return;
  lib.link<Book>(bookSym);
  if (auto s = symbolOfInstance(lib, bookSym, "clip", 1); !s.empty()) lib.link<IndexChapter>(s);
  if (auto s = symbolOfInstance(lib, bookSym, "mcBookMe"); !s.empty()) lib.link<BookmarkBar>(s);
  if (auto s = symbolOfInstance(lib, lib.root, "mcPageDialog"); !s.empty()) lib.link<PageDialog>(s);
}

}  // namespace book
