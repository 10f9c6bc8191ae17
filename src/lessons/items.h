#pragma once
// The items of the book that speak on a tap (a segment button, a single-sound button, a
// question or an answer), named the same way where they are counted from the pack and where a
// tap plays them, and the chapters of the index with the items of their pages.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lessons/wiring.h"
#include "runtime/library.h"
#include "shell/learner_record.h"

namespace lessons {

// "PAGE:CONTROLLER/CONTAINER/BUTTON" for a segment button; "PAGE:CONTROLLER/BUTTON" for a
// button of its own (a single sound, a question).
std::string segmentItem(int page, const std::string& controller, const std::string& container, const std::string& button);
std::string buttonItem(int page, const std::string& controller, const std::string& button);

// The items of a lesson controller and of a question page placed on `page`.
void controllerItems(const rt::Library& lib, const ControllerRow& row, int page, std::set<std::string>& out);
void questionItems(const rt::Library& lib, const QuestionRow& row, int page, std::set<std::string>& out);

// The items the symbol placed on `page` offers (none for a symbol that is no controller).
using ItemsOf = std::function<void(const std::string& symbol, int page, std::set<std::string>& out)>;

// The chapters of the pack's "chapters" table ({"key", "first", "last"} a row), each with the
// items placed on its pages by the book symbol `book`. No table: no chapters. A row that is not
// as described throws, naming it.
std::vector<ChapterItems> chapterItems(const rt::Library& lib, const std::string& book, const ItemsOf& itemsOf);

}  // namespace lessons
