#include "book/bookmark_bar.h"

#include "book/book.h"
#include "book/bookmark_store.h"
#include "book/save_notice.h"
#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"
#include "shell/const.h"

namespace {
rt::Player& player() { return rt::Player::get(); }
}  // namespace

BookmarkBar::BookmarkBar(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {
  addFrameScript(1, [this] {
    stop();
    drag_ = false;
    armRowScroll();
    followed_ = 0;
    player().scheduler().after(self(), SETUP_DELAY_MS * 1000, [this] { setup(); });
  });
}

rt::Clip* BookmarkBar::mark() const { return child<rt::Clip>("mcBookMark"); }
rt::DisplayObject* BookmarkBar::window() const { return childByName("mcWinBookList"); }
rt::Container* BookmarkBar::rows() const {
  auto* w = dynamic_cast<rt::Container*>(window());
  return w ? w->child<rt::Container>("mcCon") : nullptr;
}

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
    if (auto* c = child<rt::Clip>(n)) c->gotoAndStop(Belmaro::lang);
  if (auto* m = mark()) m->on(rt::ev::TAP, "tapMark", [this](rt::Event&) { tapMark(); });
  if (auto* w = window()) w->visible = false;
  if (auto* b = childByName("btnBookmarks")) b->on(rt::ev::TAP, "toggleList", [this](rt::Event&) { toggleList(); });
  if (auto* w = dynamic_cast<rt::Container*>(window())) {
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

void BookmarkBar::load() {
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  const size_t length = static_cast<size_t>(book ? book->totalFrames() : 0) + 1;
  if (auto* stores = player().platform().stores) Belmaro::so_Bookmark = stores->open(Const::SHARED_OBJ_NAME);
  std::optional<nlohmann::json> stored;
  if (Belmaro::so_Bookmark) stored = Belmaro::so_Bookmark->get(KEY);
  auto got = book::readFlags(stored, length);
  Belmaro::arrBookMe = std::move(got.flags);
  if (got.save) save();
  loaded_ = true;
  on(rt::ev::ENTER_FRAME, "followPage", [this](rt::Event&) { followPage(); });
}

void BookmarkBar::save() {
  if (!Belmaro::so_Bookmark) return;
  Belmaro::so_Bookmark->set(KEY, book::flagsJson(Belmaro::arrBookMe));
  // A failed write leaves the marks as they are in memory; the learner is told once.
  if (!Belmaro::so_Bookmark->flush()) book::bookmarksNotSaved(Belmaro::so_Bookmark->lastError());
}

void BookmarkBar::followPage() {
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  auto* m = mark();
  if (!book || !m) return;
  int page = book->currentFrame();
  if (page != followed_) followed_ = page;
  if (followed_ < 0 || static_cast<size_t>(followed_) >= Belmaro::arrBookMe.size()) return;
  bool flag = Belmaro::arrBookMe[static_cast<size_t>(followed_)];
  if (!flag && markRests("red")) m->play();
  if (flag && markRests("gray")) m->play();
}

void BookmarkBar::tapMark() {
  auto* m = mark();
  size_t page = static_cast<size_t>(followed_);
  if (m && followed_ > 0 && page < Belmaro::arrBookMe.size()) {
    if (markRests("gray")) {
      Belmaro::arrBookMe[page] = true;
      m->play();
      save();
    } else if (markRests("red")) {
      Belmaro::arrBookMe[page] = false;
      m->play();
      save();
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
  bool flag = followed_ > 0 && page < Belmaro::arrBookMe.size() && Belmaro::arrBookMe[page];
  if (auto* add = w->childByName("btnAddBookMark")) add->visible = !flag;
  if (auto* rem = w->childByName("btnRemoveBookmark")) rem->visible = flag;
  rt::Container* list = rows();
  if (!list) return;
  list->removeAllChildren();
  for (size_t p = 1; p < Belmaro::arrBookMe.size(); ++p) {
    if (!Belmaro::arrBookMe[p]) continue;
    auto row = player().library().create(ROW_SYMBOL);
    auto* rc = dynamic_cast<rt::Container*>(row.get());
    if (!rc) continue;
    row->x = 0;
    row->y = ROW_TOP + list->height();
    list->addChild(row);
    if (auto* c = dynamic_cast<rt::Clip*>(row.get())) c->runInitialScripts();
    int n = static_cast<int>(p);
    if (auto* t = rc->child<rt::TextField>("txtPageNumber")) t->text = std::to_string(n);
    if (auto* o = rc->childByName("btnOpen")) o->on(rt::ev::TAP, "openRow", [this, n](rt::Event&) { openRow(n); });
    if (auto* d = rc->childByName("btnDeleteBook"))
      d->on(rt::ev::TAP, "deleteRow", [this, n](rt::Event&) { deleteRow(n); });
  }
  if (scroller_) scroller_->setContentLength(list->height());
}

void BookmarkBar::openRow(int page) {
  if (auto* w = window()) w->visible = false;
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  if (!book) return;
  book->gotoAndStop(page);
  if (Belmaro::THIS) Belmaro::THIS->manageNP();
}

void BookmarkBar::deleteRow(int page) {
  if (page <= 0 || static_cast<size_t>(page) >= Belmaro::arrBookMe.size()) return;
  Belmaro::arrBookMe[static_cast<size_t>(page)] = false;
  if (page == followed_ && markRests("red")) {
    if (auto* m = mark()) m->play();
  }
  save();
  refreshWindow();
}

void BookmarkBar::closeWindow() {
  if (auto* w = window()) w->visible = false;
}

void BookmarkBar::armRowScroll() {
  rt::Container* list = rows();
  if (!list) return;
  rt::ScrollerSettings s = Book::scrollSettings();
  s.viewH = 610;
  scroller_ = std::make_unique<rt::KineticScroller>(s);
  scroller_->setContent(list->self(), list->height(), player().nowUs());
  list->on(rt::ev::POINTER_DOWN, "rowScroll", [this](rt::Event& e) {
    auto* p = dynamic_cast<rt::PointerEvent*>(&e);
    if (!p || drag_) return;
    scroller_->begin({p->stageX, p->stageY}, player().nowUs());
    drag_ = true;
    keepTicking();
  });
  list->on(rt::ev::POINTER_MOVE, "rowScroll", [this](rt::Event& e) {
    auto* p = dynamic_cast<rt::PointerEvent*>(&e);
    if (!p || !drag_) return;
    scroller_->follow({p->stageX, p->stageY}, player().nowUs());
  });
  player().stage().on(
      rt::ev::POINTER_UP, "rowScroll",
      [this](rt::Event&) {
        scroller_->release(player().nowUs());
        drag_ = false;
        keepTicking();
      },
      self());
}

void BookmarkBar::keepTicking() {
  if (ticking_) return;
  ticking_ = true;
  player().tweens().ticker(self(), [this](int64_t now) {
    scroller_->update(now);
    bool more = scroller_->dragging() || scroller_->animating();
    if (!more) ticking_ = false;
    return more;
  });
}
