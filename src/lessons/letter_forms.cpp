/*
 * Reads the rows of the letter-form pages and runs those pages. CharsForms is the outer
 * controller: it plays the narration, wires the turn buttons and moves the inner book frame by
 * frame. FormsBook is that inner book, with a script on each listed page that stops there and
 * wires the page's button. Both hold their FormsRow through a shared_ptr, and sound goes through
 * AppState. The two heading pictures stand apart and take their frame and sound as plain
 * arguments.
 */
#include "lessons/letter_forms.h"

#include "lessons/audio.h"
#include "lessons/recorder.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {

// For taps only: besides playing, it shows the pause button and notes the sound as tapped, which
// the narration at entry and the arrival sounds do not.
void playWithPause(AppState& app, const rt::Sound& s) {
  app.stopAllSound();
  app.playIntoChannel(s);
  app.showPause();
  app.noteTappedSound(s.name());
}

}  // namespace

FormsRow FormsRow::read(const rows::Row& r) {
  FormsRow row;
  row.name = r.name();
  row.inner = r.text("inner");
  if (row.inner.empty()) r.bad("names no inner book");
  row.narration = r.text("narration");
  row.stopsOnTurn = r.flag("stopsOnTurn");
  // An empty mode counts as "tap"; any other unknown word is reported as a bad row.
  const std::string mode = r.text("mode");
  if (mode == "arrival")
    row.mode = Mode::Arrival;
  else if (mode.empty() || mode == "tap")
    row.mode = Mode::Tap;
  else
    r.bad("unknown mode '" + mode + "'");
  for (const auto& p : r.list("pages")) {
    if (!p.is_object() || !p.contains("page") || !p["page"].is_number_integer() || !p.contains("button") ||
        !p["button"].is_string() || !p.contains("sound") || !p["sound"].is_string())
      r.bad("a page is not {page, button, sound}");
    row.pages.push_back({p["page"].get<int>(), p["button"].get<std::string>(), p["sound"].get<std::string>()});
  }
  return row;
}

FormsRow formsRow(const rt::Library& lib, const std::string& name) {
  for (const auto& c : rows::table(lib, "controllers")) {
    rows::Row r(c, "controllers");
    // Rows of other kinds share this table, so the kind is tested along with the name.
    if (r.name() == name && r.kind("lesson") == "forms") return FormsRow::read(r);
  }
  rows::bad("controllers", name, "is no forms row");
}

// narration_ is read from row_, not from the moved-out `row`, so row_ must stay declared before
// it.
CharsForms::CharsForms(std::shared_ptr<const rt::Symbol> s, AppState& app, std::shared_ptr<const FormsRow> row)
    : rt::Clip(std::move(s)), app_(app), row_(std::move(row)), narration_(row_->narration) {
  addFrameScript(1, [this] { entry(); });
}

void CharsForms::entry() {
  stop();
  app_.stopAllSound();
  offerMicrophone(app_, *this);
  if (!narration_.name().empty()) {
    app_.playIntoChannel(narration_);
    if (auto* b = childByName("btnMufradaat"))
      b->on(rt::ev::TAP, "play21Handler", [this](rt::Event&) { playWithPause(app_, narration_); }, self());
  }
  // btnNext keeps the visibility it was placed with; manageNP is not run at entry.
  if (auto* p = childByName("btnPrev")) {
    p->visible = false;
    p->on(rt::ev::TAP, "prevHandler", [this](rt::Event&) { turn(-1); }, self());
  }
  if (auto* n = childByName("btnNext")) n->on(rt::ev::TAP, "nextHandler", [this](rt::Event&) { turn(+1); }, self());
}

void CharsForms::turn(int by) {
  if (auto* b = inner()) b->gotoAndStop(b->currentFrame() + by);
  manageNP();
}

// In a three-page book, page 1 hides btnPrev, page 2 shows both and page 3 hides btnNext. It reads
// the current frame, so turn moves the book first.
void CharsForms::manageNP() {
  rt::Clip* b = inner();
  auto* prev = childByName("btnPrev");
  auto* next = childByName("btnNext");
  if (b && prev && next) {
    int at = b->currentFrame(), last = b->totalFrames();
    prev->visible = at != 1;
    next->visible = at != last;
  }
  if (row_->stopsOnTurn) app_.stopAllSound();
}

FormsBook::FormsBook(std::shared_ptr<const rt::Symbol> s, AppState& app, std::shared_ptr<const FormsRow> row)
    : rt::Clip(std::move(s)), app_(app), row_(std::move(row)) {
  for (const FormsRow::Page& p : row_->pages) {
    // The script holds its own copy of the page entry, and the handlers a copy of the sound, so
    // neither depends on the loop's variables.
    addFrameScript(p.page, [this, p] {
      stop();
      const rt::Sound sound(p.sound);
      // The replay key is the page's own, so that wiring the page again adds nothing.
      const std::string key = "playForm" + std::to_string(p.page) + "Handler";
      if (row_->mode == FormsRow::Mode::Arrival) {
        app_.stopAllSound();
        app_.playIntoChannel(sound);
        if (auto* b = childByName(p.button))
          b->on(rt::ev::TAP, key, [this, sound](rt::Event&) {
                app_.stopAllSound();
                app_.playIntoChannel(sound);
              }, self());
      } else if (auto* b = childByName(p.button)) {
        b->on(rt::ev::TAP, key, [this, sound](rt::Event&) { playWithPause(app_, sound); }, self());
      }
    });
  }
}

SpeakingPicture::SpeakingPicture(std::shared_ptr<const rt::Symbol> s, AppState& app, int frame, std::string sound)
    : rt::Clip(std::move(s)), app_(app) {
  addFrameScript(frame, [this, sound] {
    stop();
    app_.playIntoChannel(rt::Sound(sound));
  });
}

ReplayingHeading::ReplayingHeading(std::shared_ptr<const rt::Symbol> s, AppState& app, int scriptFrame, std::string sound)
    : rt::Clip(std::move(s)), app_(app), sound_(std::move(sound)) {
  addFrameScript(scriptFrame, [this] {
    stop();
    // With no sound of its own the heading leaves other sounds playing. A click only restarts the
    // timeline; the sound comes again when this script next runs.
    if (!sound_.name().empty()) {
      app_.stopAllSound();
      app_.playIntoChannel(sound_);
    }
    // Keyed: reaching this frame again attaches nothing more.
    if (auto* h = childByName("mcHead")) h->on(rt::ev::CLICK, "headClickHandler", [this](rt::Event&) { play(); }, self());
  });
}

}  // namespace lessons
