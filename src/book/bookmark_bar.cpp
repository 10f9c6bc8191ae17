/*
 * Keeps the mark, the list window and the stored flags in step with the page the book shows. A
 * short timer leads to setup(), which wires the buttons and loads the flags; from then on a
 * handler notes the book's page in `followed_` every frame and plays the mark when its rest
 * disagrees with the flag. Taps and row deletions change `arrBookMe` first, then save it and take
 * the stored list back in, and the window's rows are rebuilt from the result.
 */
#include "book/bookmark_bar.h"

#include "book/book.h"
#include "book/bookmark_store.h"
#include "book/save_notice.h"
#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"
#include "shell/const.h"

BookmarkBar::BookmarkBar(std::shared_ptr<const rt::Symbol> symbol, AppState& app) : rt::Clip(std::move(symbol)), app_(app) {
  addFrameScript(1, [this] {
    stop();
    armRowScroll();
    followed_ = 0;
    app_.player()->scheduler().after(self(), std::chrono::milliseconds(SETUP_DELAY_MS), [this] { setup(); });
  });
}

rt::Clip* BookmarkBar::mark() const { return child<rt::Clip>("mcBookMark"); }
rt::DisplayObject* BookmarkBar::window() const { return childByName("mcWinBookList"); }
rt::Container* BookmarkBar::rows() const {
  auto* w = dynamic_cast<rt::Container*>(window());
  return w ? w->child<rt::Container>("mcCon") : nullptr;
}

// True only when the mark stands still on exactly that label's frame. The f > 0 test keeps a label
// the mark lacks from matching, and a mark that is playing through the frame does not count as
// resting.
bool BookmarkBar::markRests(const std::string& label) const {
  auto* m = mark();
  if (!m) return false;
  int f = m->frameOfLabel(label);
  return f > 0 && m->currentFrame() == f && !m->isPlaying();
}

void BookmarkBar::setup() {
  if (parent()) book_ = parent()->self();
  // The captions show the interface language.
  for (const char* n : {"bookmarkTopBorder", "lblBookmarkThisPage"})
    if (auto* c = child<rt::Clip>(n)) c->gotoAndStop(app_.lang);
  if (auto* m = mark()) m->on(rt::ev::TAP, "tapMark", [this](rt::Event&) { tapMark(); });
  if (auto* w = window()) w->visible = false;
  if (auto* b = childByName("btnBookmarks")) b->on(rt::ev::TAP, "toggleList", [this](rt::Event&) { toggleList(); });
  if (auto* w = dynamic_cast<rt::Container*>(window())) {
    // The swap shows at once, but tapMark() ends in refreshWindow(), which sets both buttons from
    // the flag again. A tap that changes nothing because the mark is still moving therefore also
    // undoes the swap.
    auto swapThenMark = [this](rt::Event&) {
      swapAddRemove();
      tapMark();
    };
    if (auto* r = w->childByName("btnRemoveBookmark")) r->on(rt::ev::TAP, "removeBookmark", swapThenMark);
    if (auto* a = w->childByName("btnAddBookMark")) a->on(rt::ev::TAP, "addBookmark", swapThenMark);
    if (auto* c = w->childByName("btnCloseBookMarkWin"))
      c->on(rt::ev::TAP, "closeWindow", [this](rt::Event&) { closeWindow(); });
  }
  load();
}

size_t BookmarkBar::length() const {
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  // One more than the page count, because position 0 belongs to no page: a book of 120 pages needs
  // 121 flags, and its last page is position 120.
  return static_cast<size_t>(book ? book->totalFrames() : 0) + 1;
}

void BookmarkBar::load() {
  if (auto* stores = app_.services.stores) app_.so_Bookmark = stores->open(Const::SHARED_OBJ_NAME);
  std::optional<nlohmann::json> stored;
  if (app_.so_Bookmark) stored = app_.so_Bookmark->get(KEY);
  auto got = book::readFlags(stored, length());
  if (!got.complaint.empty())
    if (auto* log = app_.player()->platform().log) log->debug(got.complaint);
  app_.arrBookMe = std::move(got.flags);
  // Only a list that readFlags() had to alter is written back. write() then reads the store again,
  // so `arrBookMe` is filled a second time on this path.
  if (got.save && app_.so_Bookmark) {
    app_.so_Bookmark->change(KEY, "length", book::fitFlags(length()));
    write();
  }
  loaded_ = true;
  // Added only after the flags are in memory, so the mark is never compared with a list that has
  // not been loaded.
  on(rt::ev::ENTER_FRAME, "followPage", [this](rt::Event&) { followPage(); });
  // Marks there may be, but not readable: the learner knows why the book shows none.
  if (app_.so_Bookmark && !app_.so_Bookmark->unreadable().empty())
    book::storeNotRead(app_, app_.so_Bookmark->unreadable());
}

void BookmarkBar::save(size_t page) {
  if (!app_.so_Bookmark || page >= app_.arrBookMe.size()) return;
  // The value comes from `arrBookMe`, so a caller must set the flag there before it calls save().
  app_.so_Bookmark->change(KEY, "page " + std::to_string(page), book::setFlag(page, app_.arrBookMe[page], length()));
  write();
}

// Needs an open store: load() and save() both test so_Bookmark before they call this.
void BookmarkBar::write() {
  // A failed write leaves the marks as they are in memory; the learner is told once.
  if (!app_.so_Bookmark->flush()) book::bookmarksNotSaved(app_, app_.so_Bookmark->lastError());
  // The store as it is now, the marks of another copy of the app among them.
  takeInFlags();
}

void BookmarkBar::takeInFlags() {
  if (!app_.so_Bookmark) return;
  // Only the flags are used and the wish to save is dropped, so a refresh never writes. That also
  // lets write() end with this call without going round in a loop.
  app_.arrBookMe = book::readFlags(app_.so_Bookmark->get(KEY), length()).flags;
}

void BookmarkBar::followPage() {
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  auto* m = mark();
  if (!book || !m) return;
  int page = book->currentFrame();
  if (page != followed_) followed_ = page;
  if (followed_ < 0 || static_cast<size_t>(followed_) >= app_.arrBookMe.size()) return;
  bool flag = app_.arrBookMe[static_cast<size_t>(followed_)];
  // The mark is played only from a rest that contradicts the flag, red with false or gray with
  // true. While it moves it rests on neither label, so the following frames do not start it again.
  if (!flag && markRests("red")) m->play();
  if (flag && markRests("gray")) m->play();
}

void BookmarkBar::tapMark() {
  auto* m = mark();
  size_t page = static_cast<size_t>(followed_);
  // `followed_` is 0 until a page has been followed, and position 0 is no page, so a tap before
  // that only refreshes the window.
  if (m && followed_ > 0 && page < app_.arrBookMe.size()) {
    if (markRests("gray")) {
      // The flag has to change before save(), which reads it from the list. Once the mark comes to
      // rest on red it agrees with the flag, and followPage() leaves it alone.
      app_.arrBookMe[page] = true;
      m->play();
      save(page);
    } else if (markRests("red")) {
      app_.arrBookMe[page] = false;
      m->play();
      save(page);
    }
    // between its rests the mark changes nothing
  }
  refreshWindow();
}

void BookmarkBar::toggleList() {
  if (auto* w = window()) w->visible = !w->visible;
  refreshWindow();
}

void BookmarkBar::swapAddRemove() {
  auto* w = dynamic_cast<rt::Container*>(window());
  if (!w) return;
  auto* add = w->childByName("btnAddBookMark");
  auto* rem = w->childByName("btnRemoveBookmark");
  if (!add || !rem) return;
  bool a = add->visible;
  add->visible = rem->visible;
  rem->visible = a;
}

void BookmarkBar::refreshWindow() {
  auto* w = dynamic_cast<rt::Container*>(window());
  if (!w) return;
  size_t page = static_cast<size_t>(followed_);
  bool flag = followed_ > 0 && page < app_.arrBookMe.size() && app_.arrBookMe[page];
  if (auto* add = w->childByName("btnAddBookMark")) add->visible = !flag;
  if (auto* rem = w->childByName("btnRemoveBookmark")) rem->visible = flag;
  rt::Container* list = rows();
  if (!list) return;
  // The rows are made anew each time, so none appears twice and they stand in page order. Emptying
  // the list first also lets the height used for placing them start over.
  list->removeAllChildren();
  for (size_t p = 1; p < app_.arrBookMe.size(); ++p) {
    if (!app_.arrBookMe[p]) continue;
    auto row = app_.player()->library().create(ROW_SYMBOL);
    auto* rc = dynamic_cast<rt::Container*>(row.get());
    if (!rc) continue;
    row->x = 0;
    // Measured before the row is added: in an empty list of height 0 the first row stands at 162,
    // and if the list then measures 80, the next stands at 242.
    row->y = ROW_TOP + list->height();
    list->addChild(row);
    // Run before the number and the handlers are set, so that what the row's own scripts do to
    // those children cannot come afterwards and undo it.
    if (auto* c = dynamic_cast<rt::Clip*>(row.get())) c->runInitialScripts();
    int n = static_cast<int>(p);
    if (auto* t = rc->child<rt::TextField>("txtPageNumber")) t->text = std::to_string(n);
    if (auto* o = rc->childByName("btnOpen")) o->on(rt::ev::TAP, "openRow", [this, n](rt::Event&) { openRow(n); });
    if (auto* d = rc->childByName("btnDeleteBook"))
      d->on(rt::ev::TAP, "deleteRow", [this, n](rt::Event&) { deleteRow(n); });
  }
  // The length given when the scroll was attached no longer fits once rows have come or gone.
  if (scroll_.attached()) scroll_.setContentLength(list->height());
}

void BookmarkBar::openRow(int page) {
  if (auto* w = window()) w->visible = false;
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  if (!book) return;
  book->gotoAndStop(page);
  if (Belmaro* main = app_.THIS()) main->manageNP();
}

void BookmarkBar::deleteRow(int page) {
  if (page <= 0 || static_cast<size_t>(page) >= app_.arrBookMe.size()) return;
  app_.arrBookMe[static_cast<size_t>(page)] = false;
  // The mark shows the current page only, so deleting another page's row leaves it as it is. If it
  // is still moving here, followPage() plays it once it rests on red, since the flag is false by
  // then.
  if (page == followed_ && markRests("red")) {
    if (auto* m = mark()) m->play();
  }
  save(static_cast<size_t>(page));
  refreshWindow();
}

void BookmarkBar::closeWindow() {
  if (auto* w = window()) w->visible = false;
}

void BookmarkBar::armRowScroll() {
  rt::Container* list = rows();
  if (!list) return;
  // The rows scroll with the same feel as the pages; only the view height differs, as the list
  // shows in a window and not on the whole stage.
  rt::ScrollerSettings s = Book::scrollSettings();
  s.viewH = 610;
  scroll_.setSettings(s);
  scroll_.attach(list->self(), self(), list->height());
}
