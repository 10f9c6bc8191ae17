/*
 * Turns the rows of the pack's controllers table into class factories registered in the library
 * under symbol names. Each row's kind picks an entry of a fixed table, whose link function reads
 * the fields it needs and registers one or more classes. Once the rows are linked, the same table
 * is used the other way, from a symbol placed on a page back to its row, to collect the items the
 * learner's record counts. The factories hold a plain pointer to the shared state, so that state
 * must outlive any use of them.
 */
#include "app/page_kinds.h"

#include <map>
#include <memory>

#include "book/index_chapter.h"
#include "lessons/items.h"
#include "lessons/letter_forms.h"
#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/wiring.h"
#include "practice/drill.h"
#include "practice/match_game.h"

namespace app {

namespace {

using Factory = rt::Library::Factory;

// The row is parsed once, at link time, and the factory shares its ownership. Instances are handed
// a reference to that one row, which stays valid as long as the factory does.
template <class T, class Row>
void linkRow(rt::Library& lib, const std::string& symbol, AppState& state, std::shared_ptr<const Row> row) {
  AppState* st = &state;
  lib.link(symbol, [st, row](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<T>(std::move(s), *st, *row); });
}

// ---------------------------------------------------------------- the kinds

void lesson(rt::Library& lib, const rows::Row& r, AppState& state) {
  linkRow<lessons::LessonPage>(lib, r.name(), state, std::make_shared<const lessons::ControllerRow>(lessons::readControllerRow(r)));
}
void lessonItems(const rt::Library& lib, const rows::Row& r, int page, std::set<std::string>& out) {
  lessons::controllerItems(lib, lessons::readControllerRow(r), page, out);
}

void questions(rt::Library& lib, const rows::Row& r, AppState& state) {
  linkRow<lessons::QuestionPage>(lib, r.name(), state, std::make_shared<const lessons::QuestionRow>(lessons::readQuestionRow(r)));
}
void questionItems(const rt::Library& lib, const rows::Row& r, int page, std::set<std::string>& out) {
  lessons::questionItems(lib, lessons::readQuestionRow(r), page, out);
}

// One row links two symbols, the page and its inner book. Both classes receive the shared pointer
// itself, so either can keep the row alive without the factory.
void forms(rt::Library& lib, const rows::Row& r, AppState& state) {
  auto row = std::make_shared<const lessons::FormsRow>(lessons::FormsRow::read(r));
  AppState* st = &state;
  lib.link(row->name, [st, row](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<lessons::CharsForms>(std::move(s), *st, row); });
  lib.link(row->inner, [st, row](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<lessons::FormsBook>(std::move(s), *st, row); });
}

// A heading picture: its script frame and the sound said there.
template <class T>
void headingPicture(rt::Library& lib, const rows::Row& r, AppState& state) {
  linkWithState<T>(lib, r.name(), state, r.whole("frame"), r.text("sound"));
}

// The fields are copied out here because the factory runs later, when the row and the JSON table
// behind it, both local to linkPageKinds, are gone.
void drill(rt::Library& lib, const rows::Row& r, AppState& state) {
  const int pool = r.whole("pool");
  const std::string track = r.text("track");
  const bool onMain = r.flag("onMain");
  if (track.empty()) r.bad("names no track");
  AppState* st = &state;
  lib.link(r.name(), [st, pool, track, onMain](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<practice::Drill>(std::move(s), *st, pool, track, onMain);
  });
}

void game(rt::Library& lib, const rows::Row& r, AppState& state) {
  linkWithState<practice::GameContainer>(lib, r.name(), state);
  // The parts are checked before they are linked, so that no class is registered under an empty
  // symbol name and the error says which part is absent.
  for (const char* part : {"game", "card", "cardAnimation"})
    if (r.text(part).empty()) r.bad(std::string("names no '") + part + "'");
  linkWithState<practice::MatchGame>(lib, r.text("game"), state);
  linkWithState<practice::Card>(lib, r.text("card"), state);
  lib.link<practice::CardFun>(r.text("cardAnimation"));
}

void index(rt::Library& lib, const rows::Row& r, AppState& state) {
  linkWithState<IndexChapter>(lib, r.name(), state, r.text("narration"));
}

// A null in the last column means the kind adds nothing to the learner's record; the callback in
// linkPageKinds tests for it before calling.
const PageKind kKinds[] = {
    {"lesson", lesson, lessonItems},
    {"questions", questions, questionItems},
    {"forms", forms, nullptr},
    {"heading", headingPicture<lessons::ReplayingHeading>, nullptr},
    {"picture", headingPicture<lessons::SpeakingPicture>, nullptr},
    {"drill", drill, nullptr},
    {"game", game, nullptr},
    {"index", index, nullptr},
};

}  // namespace

const PageKind* pageKind(const std::string& name) {
  for (const PageKind& k : kKinds)
    if (name == k.name) return &k;
  return nullptr;
}

void linkPageKinds(rt::Library& lib, AppState& state) {
  const nlohmann::json table = rows::table(lib, "controllers");
  std::map<std::string, const nlohmann::json*> byName;
  for (const nlohmann::json& c : table) {
    rows::Row r(c, "controllers");
    const PageKind* k = pageKind(r.kind("lesson"));
    if (!k) r.bad("unknown kind '" + r.kind("lesson") + "'");
    k->link(lib, r, state);
    // The map points into `table`, which therefore has to stay alive and unchanged until the end
    // of the function. If two rows share a name, the later one is used for counting.
    byName[r.name()] = &c;
  }
  // The learner's record counts the items of each chapter of the index.
  const std::string book = lib.symbolOfInstance(lib.root, "mcCon");
  // A pack without a book clip still gets its classes linked; only the record is left without
  // chapters.
  if (auto bs = lib.find(book))
    state.learner.setBook(bs->frames, lessons::chapterItems(lib, book, [&](const std::string& symbol, int page, std::set<std::string>& out) {
      auto it = byName.find(symbol);
      // Symbols with no row in the table are passed over, as they have nothing to count.
      if (it == byName.end()) return;
      rows::Row r(*it->second, "controllers");
      if (const PageKind* k = pageKind(r.kind("lesson")); k && k->items) k->items(lib, r, page, out);
    }));
}

}  // namespace app
