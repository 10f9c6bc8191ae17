#pragma once
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/scroll_binding.h"
#include "shell/app_state.h"

// The bookmark bar `mcBookMe`, a child of the book that stays while the pages change. Its mark
// `mcBookMark` rests on "gray" or "red" and follows the shown page every frame; `btnBookmarks`
// opens the list window `mcWinBookList`, whose rows (`BarBgBookRow`, in `mcCon`) open or delete
// a bookmark. The flags live in the run's arrBookMe and in the local store "Dravilo_free" under
// `arrBookMe`, written after every change.
class BookmarkBar : public rt::Clip {
  AppState& app_;

 public:
  BookmarkBar(std::shared_ptr<const rt::Symbol> symbol, AppState& app);

  static constexpr int SETUP_DELAY_MS = 50;
  static constexpr double ROW_TOP = 162;
  static inline const std::string KEY = "arrBookMe";
  static inline const std::string ROW_SYMBOL = "BarBgBookRow";

  // The flags from the store (three cases), then the mark follows the page every frame.
  void load();
  // Writes page `page`'s flag into the store as it is now (another copy of the app may have
  // changed other pages); a failed write leaves the flags in memory for this run and is told
  // once. The flags are then the store's, the other copy's marks among them.
  void save(size_t page);
  // The flags again from the store (after another copy of the app wrote it).
  void takeInFlags();
  void followPage();
  void tapMark();
  void toggleList();
  void refreshWindow();
  void openRow(int page);
  void deleteRow(int page);
  void closeWindow();

  bool loaded() const { return loaded_; }
  int followedPage() const { return followed_; }
  // The mark rests on "gray" or "red" (neither while it changes).
  bool markRests(const std::string& label) const;

 private:
  void setup();
  void swapAddRemove();
  rt::Clip* mark() const;
  rt::DisplayObject* window() const;
  rt::Container* rows() const;
  void armRowScroll();
  void write();
  size_t length() const;

  std::weak_ptr<rt::DisplayObject> book_;
  int followed_ = 0;
  bool loaded_ = false;
  rt::ScrollBinding scroll_;
};
