/*
 * Speaks the title when the page is entered and one sound for each tapped button. entry fills
 * sounds_ in the row's order and wires the buttons by name; playUpHandler turns the name back into
 * an index through buttonName, so both must use the same order.
 */
#include "lessons/questions.h"

#include "lessons/audio.h"
#include "lessons/items.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {
// Names must agree with questionItems, or taps would report ids that no chapter holds.
std::string buttonName(size_t i) { return i < 6 ? "btnQ" + std::to_string(i + 1) : "btnAns" + std::to_string(i - 5); }
}  // namespace

QuestionPage::QuestionPage(std::shared_ptr<const rt::Symbol> s, AppState& app, const QuestionRow& row)
    : rt::Clip(std::move(s)), app_(app), row_(row), title_(row.title) {
  addFrameScript(1, [this] { entry(); });
}

std::string QuestionPage::soundOf(const std::string& button) const {
  if (button == "btnHead") return row_.title;
  for (size_t i = 0; i < row_.sounds.size(); ++i)
    if (buttonName(i) == button) return row_.sounds[i];
  return "";
}

void QuestionPage::entry() {
  stop();
  app_.stopAllSound();
  app_.playIntoChannel(title_);
  // Emptied first so that entering again does not add a second set.
  sounds_.clear();
  for (const std::string& s : row_.sounds) sounds_.emplace_back(s);
  std::vector<std::string> buttons;
  for (size_t i = 0; i < row_.sounds.size(); ++i) buttons.push_back(buttonName(i));
  buttons.push_back("btnHead");
  for (auto& b : buttons)
    if (auto* o = childByName(b)) o->on(rt::ev::TAP, "playUpHandler", [this, b](rt::Event&) { playUpHandler(b); }, self());
}

void QuestionPage::playUpHandler(const std::string& button) {
  app_.stopAllSound();
  if (button == "btnHead") {
    app_.playIntoChannel(title_);
  } else {
    for (size_t i = 0; i < sounds_.size(); ++i)
      if (buttonName(i) == button) app_.playIntoChannel(sounds_[i]);
    // The heading is not counted as an item.
    if (auto* book = dynamic_cast<rt::Clip*>(parent())) app_.itemHeard(buttonItem(book->currentFrame(), row_.name, button));
  }
  app_.showPause();
}

}  // namespace lessons
