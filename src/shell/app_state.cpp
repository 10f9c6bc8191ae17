/*
 * Carries out what the screens of a run share: silencing sound, remembering the tapped item, and
 * keeping settings in the store. The main timeline is looked up through the player on each call,
 * so without a player, or with a root that is not a Belmaro, the steps that need it are skipped.
 * Settings take effect by one path: they are read or set, then applySettings hands the speed to
 * the player.
 */
#include "shell/app_state.h"

#include "runtime/player.h"
#include "shell/belmaro.h"
#include "shell/const.h"

Belmaro* AppState::THIS() const { return player_ ? dynamic_cast<Belmaro*>(player_->root()) : nullptr; }

rt::AudioBackend* AppState::audio() const { return player_ ? player_->platform().audio : nullptr; }

void AppState::stopAllSound() {
  // 1. The channel of the last single sound; 2. everything, everywhere.
  if (SndChannel) SndChannel->stop();
  if (player_) player_->stopAllSounds();
  // 3. The book's clips back at rest, in the book state only.
  Belmaro* root = ROOT();
  if (!root || !root->bookShown()) return;
  if (auto* p = root->control("btnPause")) p->visible = false;
  rt::Clip* b = root->book();
  if (!b) return;
  for (const char* n : {"mcSound1", "mcSound2"})
    if (auto* t = b->child<rt::Clip>(n)) t->gotoAndStop(1);
  if (auto* a = root->child<rt::Clip>("mcAlifBaTaSnd")) a->gotoAndStop(1);
}

void AppState::stopAllHandler() {
  if (Belmaro* root = ROOT()) {
    if (auto* p = root->control("btnPause")) p->visible = false;
    if (rt::Clip* b = root->book())
      for (const char* n : {"mcSound1", "mcSound2", "no1", "mcHeadSnd"})
        if (auto* c = b->child<rt::Clip>(n)) c->gotoAndStop(1);
  }
  // Comes last, so that a sound set off by moving the clips is silenced as well.
  stopAllSound();
}

rt::Clip* AppState::mainBook() const {
  Belmaro* root = ROOT();
  return root ? root->book() : nullptr;
}

void AppState::showPause() const {
  if (Belmaro* root = ROOT())
    if (auto* p = root->control("btnPause")) p->visible = true;
}

rt::Clip* AppState::alphabetTrack() const {
  Belmaro* root = ROOT();
  return root ? root->child<rt::Clip>("mcAlifBaTaSnd") : nullptr;
}

// The channel replaced here is not told to stop; a caller that wants silence first calls
// stopAllSound.
void AppState::playIntoChannel(const rt::Sound& s) { SndChannel = s.play(audio()); }

void AppState::applySettings() {
  // The gap after a repeat is read where a track repeats; the speed acts in the player.
  if (player_) player_->setSpeechSpeed(settings.speed());
}

namespace {
// Returns 0 when there is no book.
int pageNow(const AppState& s) {
  rt::Clip* b = s.mainBook();
  return b ? b->currentFrame() : 0;
}
}  // namespace

void AppState::noteTappedSegment(rt::Clip* track, const std::string& label) {
  if (!track) return;
  ModelItem m;
  m.page = pageNow(*this);
  // Label "_1" of mcSound1 on page 5 gives "5/mcSound1/_1"; the page number keeps equal names on
  // different pages apart.
  m.key = std::to_string(m.page) + "/" + track->name + "/" + label;
  m.track = track->self();
  m.label = label;
  modelItem = std::move(m);
}

void AppState::noteTappedSound(const std::string& sound) {
  if (sound.empty()) return;
  ModelItem m;
  m.page = pageNow(*this);
  m.key = std::to_string(m.page) + "/" + sound;
  m.sound = sound;
  modelItem = std::move(m);
}

const AppState::ModelItem* AppState::currentModel() const {
  Belmaro* root = ROOT();
  // The item is not cleared when the page changes, so turning back to its page can make it current
  // again.
  if (!modelItem || !root || !root->bookShown() || modelItem->page != pageNow(*this)) return nullptr;
  // A segment needs its track, held only weakly, to be still alive; a single sound has no track to
  // lose.
  if (modelItem->sound.empty() && modelItem->track.expired()) return nullptr;
  // Points into modelItem, which the next noted tap overwrites, so it should not be kept.
  return &*modelItem;
}

void AppState::loadLearner() {
  if (learner.loaded()) return;
  std::shared_ptr<platform::Store> store;
  if (auto* stores = services.stores) store = stores->open(Const::SHARED_OBJ_NAME);
  std::vector<std::string> complaints;
  // Starting again from the same table drops earlier values before the stored ones are read.
  settings = LearnerSettings(settings.table());
  settings.read(learner.load(std::move(store), &complaints), &complaints);
  if (player_)
    if (auto* log = player_->platform().log)
      for (const auto& c : complaints) log->debug(c);
  applySettings();
}

bool AppState::takeInStore() {
  auto* stores = services.stores;
  // The first read belongs to loadLearner; until then there is no record here to bring up to date.
  if (!stores || !learner.loaded()) return false;
  auto store = stores->open(Const::SHARED_OBJ_NAME);
  // Without a reported change the settings in use stay untouched.
  if (!store || !store->refresh()) return false;
  settings = LearnerSettings(settings.table());
  settings.read(learner.reread());
  applySettings();
  return true;
}

std::optional<std::string> AppState::changeSetting(const std::string& name, const std::string& value) {
  // Checked first: a refused name or value returns before anything is stored or applied.
  if (auto err = settings.set(name, value)) return err;
  learner.saveSetting(name, settings);
  applySettings();
  return std::nullopt;
}
