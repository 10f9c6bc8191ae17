#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store.h"
#include "runtime/clip.h"
#include "runtime/sound.h"

class CreditsScreen;

// The main class of the app: the class of the main timeline (frame 1 "start": the start
// screen; frame 12 "main": the book state). Exactly one instance exists for a run; its static
// members carry the state that every screen shares.
class Belmaro : public rt::Clip {
 public:
  explicit Belmaro(std::shared_ptr<const rt::Symbol> symbol);
  ~Belmaro() override;

  // --- shared state ---
  static inline Belmaro* THIS = nullptr;
  static inline Belmaro* ROOT = nullptr;
  static inline std::shared_ptr<CreditsScreen> creditWindow;
  static inline std::string lang = "hi";

  // Global audio state.
  static inline std::optional<rt::SoundChannel> SndChannel;
  static inline bool LOOPING = true;
  static inline std::string FRAME_STR = "_1";
  static inline const std::string GAME_LABEL = "_1_2";

  // Bookmarks.
  static inline std::shared_ptr<platform::Store> so_Bookmark;
  static inline std::vector<bool> arrBookMe;

  // Back to launch values (a fresh process; the driver's restart).
  static void resetStatics();

  // Silences everything; in the book state also hides the pause button and puts the page's
  // tracks and the alphabet track back at rest.
  static void stopAllSound();
  static void stopAllHandler();
  void loopHandler();

  // "01" … "09", then "10" … ; the page count is ignored.
  static std::string getPageNumber(int page, int pageCount);
  // Refreshes previous / next, the page number text and the bookmark list after a page change.
  void manageNP();

  // The book state is shown (the main timeline's frame is beyond 3).
  bool bookShown() const { return currentFrame() > 3; }
  // The book `mcCon`, its current page, and the book state's controls; null when absent.
  rt::Clip* book() const;
  rt::DisplayObject* control(const std::string& name) const;

  void showCloseAlert();
  void showNotification();
  void gotoLeft();   // next page
  void gotoRight();  // previous page

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct BelmaroAccess;
};
