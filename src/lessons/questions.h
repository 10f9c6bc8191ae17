#pragma once
// The question pages: six questions, six answers and a heading, each a button that speaks its
// own sound; the title is spoken at entry.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/sound.h"
#include "shell/app_state.h"

namespace lessons {

struct QuestionRow {
  std::string name;
  // btnQ1 … btnQ6, then btnAns1 … btnAns6
  std::array<std::string, 12> sounds;
  // said at entry and by btnHead
  std::string title;
};

class QuestionPage : public rt::Clip {
  AppState& app_;

 public:
  QuestionPage(std::shared_ptr<const rt::Symbol> s, AppState& app, const QuestionRow& row);
  // The sound of a button by its name ("" for none).
  std::string soundOf(const std::string& button) const;

 private:
  void entry();
  void playUpHandler(const std::string& button);

  const QuestionRow& row_;
  rt::Sound title_;
  std::vector<rt::Sound> sounds_;
};

}  // namespace lessons
