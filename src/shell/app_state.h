#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commons/models/config.h"
#include "platform/services.h"
#include "platform/store.h"
#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/sound.h"
#include "shell/const.h"
#include "shell/learner.h"
#include "shell/recordings.h"
#include "shell/learner_record.h"
#include "utils/random.h"

class Belmaro;
namespace rt {
class Player;
}

// How one run is set up, beyond its platform: fixed for the run.
struct RunConfig {
  // The store edition (Const's build setting unless a run asks for the other edition).
  bool isGooglePlayStore = Const::isGooglePlayStore;
  // The pointer tracker's settings.
  Config touch;
};

// An overlay the main class keeps open above everything (the credits): it fades in when shown
// and fades out, leaves and lets go of itself when closed.
class CreditsOverlay : public rt::Clip {
 public:
  using rt::Clip::Clip;
  virtual void showHandler() = 0;
  virtual void closeHandler() = 0;
};

// What every screen of one run shares: the run's configuration and services, the player that
// runs it, the main timeline, the global audio state, the bookmark flags and the credits window.
// Whoever runs the app makes one for each run and hands it to the screens' factories; nothing of
// it outlives the run.
struct AppState {
  explicit AppState(RunConfig config = {}) : config(std::move(config)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const RunConfig config;
  // The platform's services for this run's screens (given before the player boots).
  platform::Services services;
  // The player that runs this run: given by whoever composes the run before the player boots,
  // taken back once the player is gone.
  rt::Player* player() const { return player_; }
  void runOn(rt::Player* player) { player_ = player; }
  // The player's audio, or null.
  rt::AudioBackend* audio() const;
  // The main class's one instance (null before it is made): pages call manageNP through THIS and
  // reach the pause button and the book through ROOT, which is the same object, the main
  // timeline of the player.
  Belmaro* THIS() const;
  Belmaro* ROOT() const { return THIS(); }
  // The run's random numbers.
  Utils utils;

  std::shared_ptr<CreditsOverlay> creditWindow;
  std::string lang = "hi";

  // Global audio state.
  std::optional<rt::SoundChannel> SndChannel;
  bool LOOPING = true;
  std::string FRAME_STR = "_1";
  static inline const std::string GAME_LABEL = "_1_2";

  // Bookmarks.
  std::shared_ptr<platform::Store> so_Bookmark;
  std::vector<bool> arrBookMe;
  // The learner has been told, this run, that the bookmarks could not be written.
  bool saveNoticeShown = false;
  // ... and that the learner's record could not be written.
  bool recordNoticeShown = false;
  // ... and that the store could not be read at all.
  bool readNoticeShown = false;

  // Silences everything; in the book state also hides the pause button and puts the page's
  // tracks and the alphabet track back at rest.
  void stopAllSound();
  // The pause button: the book's tracks and heading clips to rest, then everything silenced.
  void stopAllHandler();

  // The learner's settings (speed, the gap after a repeat), as the pack's table offers them.
  LearnerSettings settings;
  // Puts the settings into effect wherever they act (the player's speech speed, the repeats).
  void applySettings();

  // ---------------------------------------------------------------- record and compare
  // The item the learner last tapped on a page: a segment of a track (the track and its label)
  // or a single sound. It is the model the learner's recording is compared with.
  struct ModelItem {
    int page = 0;
    std::string key;  // names the item among the recordings
    std::weak_ptr<rt::DisplayObject> track;
    std::string label;
    std::string sound;
  };
  std::optional<ModelItem> modelItem;
  void noteTappedSegment(rt::Clip* track, const std::string& label);
  void noteTappedSound(const std::string& sound);
  // The model item when it was tapped on the page now shown, else null.
  const ModelItem* currentModel() const;
  // The learner's last recording of each item.
  Recordings recordings;
  // A panel above the page takes the Back key first: true when it closed.
  std::function<bool()> backClosesPanel;
  // The learner's record (last page, items heard, settings), in the bookmarks' store.
  LearnerRecord learner;
  // Opens the store and reads the record once a run, then puts the stored settings into effect.
  void loadLearner();
  // Takes in what another copy of the app wrote to the store since (the record and settings
  // here; the bookmark bar reads its flags again when this says so): true when something changed.
  bool takeInStore();
  // Sets one setting from its text, keeps it in the store and puts it into effect; the error
  // in words (and nothing changed) when the name or value is not one of the choices.
  std::optional<std::string> changeSetting(const std::string& name, const std::string& value);
  // An item spoke on a tap (its name from lessons/items.h).
  void itemHeard(const std::string& item) { learner.heard(item); }

  // The credits overlay is open.
  bool creditsOpen() const { return creditWindow != nullptr; }

  // The main timeline's book `mcCon`, or null.
  rt::Clip* mainBook() const;
  // Shows the book state's pause button (where there is one).
  void showPause() const;
  // The alphabet track on the main timeline, or null.
  rt::Clip* alphabetTrack() const;
  // Starts a packaged sound and keeps its channel in `SndChannel` (empty when no channel comes).
  void playIntoChannel(const rt::Sound& s);

 private:
  rt::Player* player_ = nullptr;
};

// Links a class whose constructor takes the symbol, the run's state and then `args`.
template <class T, class... Args>
void linkWithState(rt::Library& lib, const std::string& symbolName, AppState& state, Args... args) {
  AppState* st = &state;
  lib.link(symbolName, [st, args...](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<T>(std::move(s), *st, args...);
  });
}
