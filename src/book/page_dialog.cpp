/*
 * Takes a typed page number and moves the book there. The first frame hides the dialog and leaves
 * the wiring to a short timer; after that the go button and Enter share one handler, which acts
 * only on an entry that pageOfEntry() accepts. The page count is read once, in setup(), and serves
 * both as the shown maximum and as the limit.
 */
#include "book/page_dialog.h"

#include "runtime/player.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"

PageDialog::PageDialog(std::shared_ptr<const rt::Symbol> symbol, AppState& app) : rt::Clip(std::move(symbol)), app_(app) {
  addFrameScript(1, [this] {
    stop();
    visible = false;  // the dialog starts hidden
    app_.player()->scheduler().after(self(), std::chrono::milliseconds(SETUP_DELAY_MS), [this] { setup(); });
  });
}

std::optional<int> PageDialog::pageOfEntry(const std::string& entry, int pageCount) {
  size_t i = 0;
  while (i < entry.size() && entry[i] == '0') ++i;
  long long n = 0;
  for (; i < entry.size(); ++i) {
    char c = entry[i];
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Between digits n is at most pageCount, so the next step cannot overflow. With 120 pages,
    // "99999" stops at its third digit, when n is 999.
    if (n > pageCount) return std::nullopt;  // too long to be a page; read no further
  }
  // An entry that is empty or all zeros leaves n at 0.
  if (n < 1) return std::nullopt;
  return static_cast<int>(n);
}

void PageDialog::setup() {
  auto* entry = child<rt::TextField>("txtPage");
  if (entry) {
    entry->setRestrict("0-9");
    // Enter in the entry is the go button.
    entry->on(rt::ev::SUBMIT, "goHandler", [this](rt::Event&) { goHandler(); });
  }
  rt::Clip* book = app_.mainBook();
  if (book) {
    book_ = book->self();
    pageCount_ = book->totalFrames();
  }
  if (auto* max = child<rt::TextField>("txtMax")) max->text = std::to_string(pageCount_);
  if (auto* go = childByName("btnGo")) go->on(rt::ev::TAP, "goHandler", [this](rt::Event&) { goHandler(); });
  if (auto* bg = childByName("mcPopBg")) bg->on(rt::ev::TAP, "bgHandler", [this](rt::Event&) { bgHandler(); });
  ready_ = true;
}

void PageDialog::goHandler() {
  auto* entry = child<rt::TextField>("txtPage");
  auto book = std::dynamic_pointer_cast<rt::Clip>(book_.lock());
  if (!entry || !book) return;
  auto page = pageOfEntry(entry->text, pageCount_);
  if (!page) return;  // ignored: the dialog stays open and keeps the entry
  visible = false;
  book->gotoAndStop(*page);
  if (Belmaro* main = app_.THIS()) main->manageNP();
}

void PageDialog::bgHandler() { visible = false; }
