/*
 * Builds the ids of the buttons that speak, and works out from the pack alone which ids each
 * chapter holds. controllerItems and questionItems read a symbol's placements and add ids to the
 * caller's set; chapterItems walks the book's placements, hands each symbol and page to `itemsOf`,
 * and gathers the results by page. The ids must match those the pages report on a tap, so a change
 * to either side has to be made in both.
 */
#include "lessons/items.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace lessons {

std::string segmentItem(int page, const std::string& controller, const std::string& container, const std::string& button) {
  return std::to_string(page) + ":" + controller + "/" + container + "/" + button;
}

std::string buttonItem(int page, const std::string& controller, const std::string& button) {
  return std::to_string(page) + ":" + controller + "/" + button;
}

namespace {

// Looks only at what stands on frame 1, the frame whose script wires a lesson's buttons.
const rt::Placement* placed(const rt::Symbol& s, const std::string& name) {
  for (const rt::Placement& p : s.placements)
    if (p.type == rt::Placement::Type::Symbol && p.name == name && p.spans(1)) return &p;
  return nullptr;
}

}  // namespace

void controllerItems(const rt::Library& lib, const ControllerRow& row, int page, std::set<std::string>& out) {
  auto sym = lib.find(row.name);
  if (!sym) return;
  for (const Wire& w : row.wires) {
    const rt::Placement* p = placed(*sym, w.instance);
    if (!p) continue;
    switch (w.act) {
      case Act::Segment: {
        auto cont = lib.find(p->symbol);
        if (!cont) break;
        for (const rt::Placement& b : cont->placements) {
          if (b.type != rt::Placement::Type::Symbol || b.name.empty() || !b.spans(1)) continue;
          auto bs = lib.find(b.symbol);
          // Children that are not buttons get no handler in LessonPage::entry, so they are not
          // counted here either.
          if (bs && bs->button) out.insert(segmentItem(page, row.name, w.instance, b.name));
        }
        break;
      }
      case Act::Single:
      case Act::Board:
      case Act::BoardHolds: out.insert(buttonItem(page, row.name, w.instance)); break;
      default: break;  // headings, replays and icons are no items of their own
    }
  }
}

void questionItems(const rt::Library& lib, const QuestionRow& row, int page, std::set<std::string>& out) {
  auto sym = lib.find(row.name);
  if (!sym) return;
  for (size_t i = 0; i < row.sounds.size(); ++i) {
    // Index 5 gives btnQ6 and index 6 gives btnAns1; the same rule names the buttons in
    // questions.cpp.
    std::string b = i < 6 ? "btnQ" + std::to_string(i + 1) : "btnAns" + std::to_string(i - 5);
    if (!row.sounds[i].empty() && placed(*sym, b)) out.insert(buttonItem(page, row.name, b));
  }
}

std::vector<ChapterItems> chapterItems(const rt::Library& lib, const std::string& book, const ItemsOf& itemsOf) {
  std::vector<ChapterItems> out;
  auto it = lib.tables.find("chapters");
  if (it == lib.tables.end()) return out;
  // With exceptions off, malformed text parses to a discarded value, which is no array and so
  // fails the check below.
  const nlohmann::json j = nlohmann::json::parse(it->second, nullptr, false);
  auto bad = [](const std::string& what) { throw std::runtime_error("pack table 'chapters': " + what); };
  if (!j.is_array()) bad("is not a list");
  for (const auto& r : j) {
    if (!r.is_object() || !r.contains("key") || !r["key"].is_string() || !r.contains("first") ||
        !r["first"].is_number_integer() || !r.contains("last") || !r["last"].is_number_integer())
      bad("row " + r.dump() + " is not {key, first, last}");
    ChapterItems c;
    c.key = r["key"].get<std::string>();
    c.first = r["first"].get<int>();
    c.last = r["last"].get<int>();
    if (c.first < 1 || c.last < c.first) bad("row " + c.key + " has no pages");
    out.push_back(std::move(c));
  }
  auto bookSym = lib.find(book);
  if (!bookSym) return out;
  // The items of every page, then each chapter takes those of its pages.
  std::map<int, std::set<std::string>> byPage;
  for (const rt::Placement& p : bookSym->placements) {
    if (p.type != rt::Placement::Type::Symbol) continue;
    // A symbol placed over pages 3 to 5 is asked three times, since the page number is part of
    // each id.
    for (int page = p.from; page <= p.to; ++page) itemsOf(p.symbol, page, byPage[page]);
  }
  // Chapters that share a page each get its items.
  for (ChapterItems& c : out)
    for (int page = c.first; page <= c.last; ++page)
      if (auto f = byPage.find(page); f != byPage.end()) c.items.insert(f->second.begin(), f->second.end());
  return out;
}

}  // namespace lessons
