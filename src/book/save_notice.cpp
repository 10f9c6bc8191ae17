/*
 * Puts a dark rounded banner with one line of text near the bottom of the stage when saving or
 * reading the learner's data fails. The three public functions differ only in what they pass to
 * notice(): a shown flag in AppState, a name, a height offset and two lines of text. notice() logs
 * first, then shows the banner if its flag is still down, and has the player's scheduler take it
 * away.
 */
#include "book/save_notice.h"

#include <memory>

#include "runtime/player.h"
#include "runtime/shape.h"
#include "runtime/stage.h"
#include "runtime/text_field.h"

namespace book {

namespace {

void notice(AppState& state, bool& shown, const std::string& name, double above, const std::string& logLine,
            const std::string& line) {
  if (!state.player()) return;
  auto& player = *state.player();
  if (auto* log = player.platform().log) log->debug(logLine);
  rt::DisplayObject* root = player.root();
  if (!root) return;
  // Tested after the log line, so repeated failures still reach the log while the banner appears
  // once.
  if (shown) return;
  shown = true;

  auto* top = dynamic_cast<rt::Container*>(root);
  if (!top) return;
  auto& stage = player.stage();
  const double w = 600, h = 96;
  auto notice = std::make_shared<rt::Container>();
  notice->name = name;
  notice->mouseEnabled = false;
  notice->x = (stage.stageW - w) / 2;
  // Offsets of 0, 120 and 240 against a height of 96 leave 24 units between neighbouring banners.
  notice->y = stage.stageH - h - 150 - above;
  auto bg = std::make_shared<rt::Shape>();
  bg->type = rt::Shape::Type::RoundRect;
  bg->w = w;
  bg->h = h;
  bg->r = 24;
  bg->fill = rt::Color{40, 40, 40, 230};
  bg->mouseEnabled = false;
  notice->addChild(bg);
  auto text = std::make_shared<rt::TextField>();
  text->name = "txtNotice";
  text->text = line;
  text->font = rt::FontRole::Hindi;
  text->size = 36;
  text->color = rt::Color{255, 255, 255, 255};
  text->align = rt::Align::Center;
  text->boxW = w;
  text->boxH = 60;
  text->y = (h - 60) / 2;
  text->mouseEnabled = false;
  notice->addChild(text);
  top->addChild(notice);  // on top of the main timeline, as the credits overlay is
  // The timer holds the banner weakly, so it does nothing when the banner is gone before the time
  // is up.
  std::weak_ptr<rt::DisplayObject> weak = notice;
  player.scheduler().after(notice, std::chrono::milliseconds(SAVE_NOTICE_MS), [weak] {
    if (auto n = weak.lock())
      if (auto* p = n->parent()) p->removeChild(n.get());
  });
}

}  // namespace

void bookmarksNotSaved(AppState& state, const std::string& detail) {
  notice(state, state.saveNoticeShown, SAVE_NOTICE_NAME, 0, "the bookmarks could not be saved: " + detail,
         SAVE_NOTICE_TEXT);
}

void recordNotSaved(AppState& state, const std::string& detail) {
  notice(state, state.recordNoticeShown, RECORD_NOTICE_NAME, 120, "the learner's record could not be saved: " + detail,
         RECORD_NOTICE_TEXT);
}

void storeNotRead(AppState& state, const std::string& detail) {
  notice(state, state.readNoticeShown, READ_NOTICE_NAME, 240,
         "the stored bookmarks and record could not be read (" + detail + "); the store is left as it is",
         READ_NOTICE_TEXT);
}

}  // namespace book
