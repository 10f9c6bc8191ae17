#pragma once
#include <memory>

#include "book/page_roles.h"
#include "lessons/drift.h"
#include "runtime/clip.h"
#include "runtime/scroll_binding.h"
#include "shell/app_state.h"

// The book `mcCon`: one page per frame. Entering a page runs the book's own step for it (below)
// and then the entry code of what is placed on the page. The pages' roles come from the pack;
// scrolling pages scroll their `clip` vertically inside `mcMask` with one scroll binding that
// the book keeps for its whole life.
//
//   index        the chapter index: chapter buttons wired, scrolling armed 50 ms later
//   last         stopAllSound; the donation buttons open their popups, hidden in the store edition
//   quiet        nothing more
//   globalStop   the platform's global stop only (the pause button and the tracks stay as they are)
//   scroll       stopAllSound; scrolling armed 50 ms later
//   the rest     stopAllSound
class Book : public rt::Clip, public lessons::DriftSource {
  AppState& app_;

 public:
  Book(std::shared_ptr<const rt::Symbol> symbol, AppState& app, PageRoles roles);

  // Arms the scrolling of the current page's `clip`, with `mcMask` as its mask.
  void setClipScroll();
  // How far the scrolled content has moved since its drag began, in whole units; the scrolled
  // page controllers ask it to tell a tap from the end of a drag.
  int getDiff() const override;

  // A chapter tap whose finger or list moved more than this is a drag, not a tap.
  static constexpr int TAP_LIMIT = 50;
  static constexpr int SCROLL_DELAY_MS = 50;
  static rt::ScrollerSettings scrollSettings();

  // The scroller (null until scrolling is first armed) and whether a drag is in progress.
  const rt::KineticScroller* scroller() const { return scroll_ ? &scroll_->scroller() : nullptr; }
  bool dragging() const { return scroll_ && scroll_->dragging(); }

 private:
  void enterPage(int page);
  void enterIndex();
  void enterLastPage();
  void enterQuiet() {}
  void enterGlobalStop();
  void enterScroll();
  void enterPlain();
  void armScrollLater();
  void wireChapters();

  PageRoles roles_;
  std::unique_ptr<rt::ScrollBinding> scroll_;
  int stY = 0;
  int pressX_ = 0, pressListY_ = 0;  // the chapter tap test: the press and the list at the press
};
