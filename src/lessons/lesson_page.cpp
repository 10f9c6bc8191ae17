/*
 * Runs a lesson page from its wiring row. On frame 1, entry silences what plays, starts the
 * narration if there is one and gives the wired buttons their handlers; a tap then goes through
 * act, which applies the drift rule, reports the item as heard and carries out the wire's action,
 * passing segment buttons on to segment. The sound channel and the pause button are shared through
 * AppState, while the tracks and headings it moves belong to the parent clip, the book.
 */
#include "lessons/lesson_page.h"

#include <cmath>

#include "lessons/audio.h"
#include "lessons/drift.h"
#include "lessons/recorder.h"
#include "lessons/items.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {

const std::string S1 = "mcSound1", S2 = "mcSound2";  // the page's two tracks

// The tap action's key: the handler's name, so that wiring twice adds nothing.
std::string handlerKey(const Wire& w) {
  switch (w.act) {
    // The two tracks have separate keys, so a button wired to both keeps a handler for each.
    case Act::Segment: return w.arg == S2 ? "play2BtnHandler" : "playBtnHandler";
    case Act::Board:
    case Act::BoardHolds: return "playTakhtiNo1Handler";
    case Act::SubHeading: return "playSubHeadingHandler";
    case Act::HeadReplay: return "playHeadHandler";
    case Act::Icon: return "iconHandler";
    case Act::Single: return "playSoundHandler";
  }
  return "handler";
}

}  // namespace

// `row` is kept by reference and the handlers hold pointers to its wires, so the table must
// outlive the page and its wires must not move.
LessonPage::LessonPage(std::shared_ptr<const rt::Symbol> s, AppState& app, const ControllerRow& row)
    : rt::Clip(std::move(s)), app_(app), row_(row), narration_(row.narration) {
  addFrameScript(1, [this] { entry(); });
  // This content measures its own drift where the book offers none: the press that begins a
  // drag records where the content stood.
  on(rt::ev::POINTER_DOWN, "driftPress", [this](rt::Event&) { pressY_ = static_cast<int>(std::abs(y)); });
}

rt::Clip* LessonPage::page() const { return dynamic_cast<rt::Clip*>(parent()); }

// Without a book that measures drift, a press at y = -120.6 stores 120; at y = -127.2 the
// difference is 7.2, returned as 7, which is over kMaxDrift.
int LessonPage::getDiff() const {
  if (auto* d = dynamic_cast<const DriftSource*>(parent())) return d->getDiff();
  return static_cast<int>(std::abs(pressY_ - std::abs(y)));
}

void LessonPage::entry() {
  stop();
  app_.stopAllSound();
  if (!row_.narration.empty()) app_.playIntoChannel(narration_);
  offerMicrophone(app_, *this);
  for (auto& w : row_.wires) {
    if (w.act == Act::Segment) {
      auto* cont = dynamic_cast<rt::Container*>(childByName(w.instance));
      if (!cont) continue;
      // Loops over a copy of the child list, so the loop holds even if the container's own list
      // changes meanwhile.
      for (auto& c : std::vector<std::shared_ptr<rt::DisplayObject>>(cont->children()))
        if (dynamic_cast<rt::Button*>(c.get())) wireOne(c.get(), w, handlerKey(w));
      continue;
    }
    // The book's own sub-title is wired where the controller has none of its own.
    rt::DisplayObject* target = childByName(w.instance);
    if (!target && w.act == Act::SubHeading && w.clip == "mcSubTitle" && page())
      target = page()->childByName(w.instance);
    if (target) wireOne(target, w, handlerKey(w));
  }
}

void LessonPage::wireOne(rt::DisplayObject* target, const Wire& w, const std::string& key) {
  std::string name = target->name;
  const Wire* wp = &w;
  target->on(w.onRelease ? rt::ev::POINTER_UP : rt::ev::TAP, key, [this, wp, name](rt::Event&) { act(*wp, name); },
             self());
}

void LessonPage::act(const Wire& w, const std::string& buttonName) {
  // Checked before anything else, so a tap that ends a drag leaves the current sound playing;
  // SegmentAfterStop instead silences it first.
  if (row_.drift == Drift::EveryAction && getDiff() > kMaxDrift) return;
  rt::Clip* book = page();
  // Segments report themselves in segment, after the label check; headings, replays and icons are
  // not items.
  if (book && (w.act == Act::Single || w.act == Act::Board || w.act == Act::BoardHolds))
    app_.itemHeard(buttonItem(book->currentFrame(), row_.name, w.instance));
  switch (w.act) {
    case Act::Segment:
      segment(w, buttonName);
      return;
    case Act::Single:
      app_.stopAllSound();
      app_.playIntoChannel(w.arg == row_.narration ? narration_ : rt::Sound(w.arg));
      app_.noteTappedSound(w.arg);
      app_.showPause();
      return;
    case Act::Board:
      app_.stopAllSound();
      app_.playIntoChannel(rt::Sound(w.arg));
      if (auto* h = childClip(book, "mcHeadSnd")) h->gotoAndPlay(2);
      app_.showPause();
      return;
    case Act::BoardHolds:
      app_.stopAllSound();
      rest(childClip(book, S1));
      rest(childClip(book, S2));
      app_.playIntoChannel(rt::Sound(w.arg));
      app_.showPause();
      return;
    case Act::SubHeading: {
      app_.stopAllSound();
      rt::Clip* c = childClip(book, w.clip);
      if (!c) return;  // a page without the clip only stops the sound
      if (w.arg.empty())
        c->gotoAndPlay(2);
      else
        c->gotoAndPlay(w.arg);
      app_.showPause();
      return;
    }
    case Act::HeadReplay:
      app_.stopAllSound();
      app_.playIntoChannel(narration_);
      rest(childClip(book, "mcHeadSnd"));
      app_.showPause();
      return;
    case Act::Icon:
      app_.stopAllSound();
      if (auto* icon = child<rt::Clip>("mcIcon")) icon->gotoAndPlay(1);
      return;
  }
}

void LessonPage::segment(const Wire& w, const std::string& buttonName) {
  app_.stopAllSound();
  if (row_.drift == Drift::SegmentAfterStop && getDiff() > kMaxDrift) return;
  const std::string label = segmentLabel(buttonName);
  rt::Clip* track = childClip(page(), w.arg);
  // Every other track of the page stays at rest.
  for (const std::string& other : {S1, S2})
    if (other != w.arg) rest(childClip(page(), other));
  // Only a track that is present can fail here. With no track on the page the tap still counts as
  // heard and shows the pause button, and the indicator moves unless indicatorNeedsTrack is set.
  if (track && track->frameOfLabel(label) == 0) return;  // a label the track lacks plays nothing
  playSegment(track, label);
  if (rt::Clip* book = page()) app_.itemHeard(segmentItem(book->currentFrame(), row_.name, w.instance, buttonName));
  if (!w.clip.empty() && (track || !w.indicatorNeedsTrack))
    if (auto* ind = child<rt::Clip>(w.clip)) ind->gotoAndPlay(label);
  app_.showPause();
  app_.FRAME_STR = label;
  if (track) app_.noteTappedSegment(track, label);
}

}  // namespace lessons
