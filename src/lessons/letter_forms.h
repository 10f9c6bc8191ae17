#pragma once
// The letter-form pages: a controller with a small book of its own (`mcCon`, not the main book)
// turned by its own previous and next buttons, and the inner books' arrival scripts; and the
// heading pictures above some lessons. Their rows are the pack's controllers table's rows of
// kind "forms", "heading" and "picture".
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/sound.h"
#include "shell/app_state.h"
#include "shell/rows.h"

namespace lessons {

struct FormsRow {
  std::string name;       // the controller
  std::string inner;      // its inner book
  std::string narration;  // played at entry and replayed by `btnMufradaat` ("" for none)
  bool stopsOnTurn = false;  // every turn of the inner book silences what plays
  // "tap": a page's button plays its sound (the pause shown); "arrival": the page plays its
  // sound when it is turned to, and its button replays it.
  enum class Mode { Tap, Arrival } mode = Mode::Tap;
  struct Page {
    int page;
    std::string button, sound;
  };
  std::vector<Page> pages;  // the inner pages with a sound, in page order

  static FormsRow read(const rows::Row& r);
};
// The row of the forms controller `name` in the library's pack (throws when there is none).
FormsRow formsRow(const rt::Library& lib, const std::string& name);

class CharsForms : public rt::Clip {
  AppState& app_;

 public:
  CharsForms(std::shared_ptr<const rt::Symbol> s, AppState& app, std::shared_ptr<const FormsRow> row);
  void manageNP();
  rt::Clip* inner() const { return child<rt::Clip>("mcCon"); }

 private:
  void entry();
  void turn(int by);
  std::shared_ptr<const FormsRow> row_;
  rt::Sound narration_;
};

// The inner book: each page of the row wires its button (and, on arrival, plays its sound).
class FormsBook : public rt::Clip {
  AppState& app_;

 public:
  FormsBook(std::shared_ptr<const rt::Symbol> s, AppState& app, std::shared_ptr<const FormsRow> row);

 private:
  std::shared_ptr<const FormsRow> row_;
};

// A heading picture that speaks `sound` once at its frame, without stopping other sounds.
class SpeakingPicture : public rt::Clip {
  AppState& app_;

 public:
  SpeakingPicture(std::shared_ptr<const rt::Symbol> s, AppState& app, int frame, std::string sound);
};

// A heading picture that stops at its script frame and replays its timeline on a click of `mcHead`.
class ReplayingHeading : public rt::Clip {
  AppState& app_;

 public:
  ReplayingHeading(std::shared_ptr<const rt::Symbol> s, AppState& app, int scriptFrame, std::string sound);

 private:
  rt::Sound sound_;
};

}  // namespace lessons
