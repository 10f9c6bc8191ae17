/*
 * Fills the chapter index from its first frame: it stops earlier sound, starts the narration, then
 * sets the continue button and the chapter bars from the learner's record. The tap on the continue
 * button uses the book's getDiff() to tell a tap from the end of a drag.
 */
#include "book/index_chapter.h"

#include <algorithm>

#include "book/book.h"
#include "runtime/shape.h"
#include "runtime/sound.h"
#include "runtime/text_field.h"
#include "shell/app_state.h"
#include "shell/belmaro.h"

IndexChapter::IndexChapter(std::shared_ptr<const rt::Symbol> symbol, AppState& app, std::string narration)
    : rt::Clip(std::move(symbol)), app_(app), narration_(std::move(narration)) {
  addFrameScript(1, [this] {
    app_.stopAllSound();
    // Not kept in SndChannel: the global stop inside the next stopAllSound ends it.
    rt::Sound(narration_).play(app_.audio());
    showContinue();
    showProgress();
  });
}

void IndexChapter::showContinue() {
  auto* cont = child<rt::Container>("btnContinue");
  if (!cont) return;
  const int page = app_.learner.lastPage();
  if (page <= 0) {
    // No page to continue at: the list takes the button's place.
    if (cont->visible)
      if (auto* list = childByName("mcChaptersBtn")) list->y = cont->y;
    cont->visible = false;
    return;
  }
  // Only the first '#' is replaced: with page 12, "Page #" becomes "Page 12". A text without one
  // stays as it is.
  if (auto* t = cont->child<rt::TextField>("txtContinue"))
    if (auto at = t->text.find('#'); at != std::string::npos) t->text.replace(at, 1, std::to_string(page));
  cont->on(rt::ev::TAP, "continueHandler", [this](rt::Event&) { continueHandler(); }, self());
}

void IndexChapter::continueHandler() {
  auto* book = dynamic_cast<Book*>(parent());
  const int page = app_.learner.lastPage();
  // The record is read again at the tap and checked against the book, since a remembered page may
  // lie beyond its last one.
  if (!book || page <= 0 || page > book->totalFrames()) return;
  if (book->getDiff() > TAP_LIMIT) return;  // the finger dragged the list
  book->gotoAndStop(page);
  if (Belmaro* main = app_.THIS()) main->manageNP();
}

void IndexChapter::showProgress() {
  auto* list = child<rt::Container>("mcChaptersBtn");
  if (!list) return;
  for (auto& ch : list->children()) {
    auto* row = dynamic_cast<rt::Container*>(ch.get());
    // Matches only names that begin with "btn"; the rest of the name is the chapter's key in the
    // learner's record, so btnAbc is looked up as Abc.
    if (!row || row->name.rfind("btn", 0) != 0) continue;
    const std::string key = row->name.substr(3);
    const int total = app_.learner.totalIn(key), heard = app_.learner.heardIn(key);
    auto* bar = row->childByName("mcBar");
    auto* fill = row->childByName("mcBarFill");
    auto* text = row->child<rt::TextField>("txtHeard");
    // A row with nothing to hear (the game, the last page) shows no bar.
    for (rt::DisplayObject* o : {bar, fill, static_cast<rt::DisplayObject*>(text)})
      if (o) o->visible = total > 0;
    if (total <= 0) continue;
    if (fill) {
      fill->visible = heard > 0;
      // Hearing 3 of 12 gives a scale of 0.25, and a count above the total stops at 1 so the fill
      // cannot outgrow the bar. The cast comes before the division, which would otherwise drop the
      // fraction.
      if (heard > 0) fill->scaleX = static_cast<double>(std::min(heard, total)) / total;
    }
    if (text) text->text = std::to_string(heard) + "/" + std::to_string(total);
  }
}
