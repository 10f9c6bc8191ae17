#include "shell/app_state.h"

#include "runtime/player.h"
#include "shell/belmaro.h"
#include "shell/const.h"

void AppState::stopAllSound() {
  // 1. The channel of the last single sound; 2. everything, everywhere.
  if (SndChannel) SndChannel->stop();
  if (rt::Player::exists()) rt::Player::get().stopAllSounds();
  // 3. The book's clips back at rest, in the book state only.
  Belmaro* root = ROOT;
  if (!root || !root->bookShown()) return;
  if (auto* p = root->control("btnPause")) p->visible = false;
  rt::Clip* b = root->book();
  if (!b) return;
  for (const char* n : {"mcSound1", "mcSound2"})
    if (auto* t = b->child<rt::Clip>(n)) t->gotoAndStop(1);
  if (auto* a = root->child<rt::Clip>("mcAlifBaTaSnd")) a->gotoAndStop(1);
}

void AppState::stopAllHandler() {
  if (Belmaro* root = ROOT) {
    if (auto* p = root->control("btnPause")) p->visible = false;
    if (rt::Clip* b = root->book())
      for (const char* n : {"mcSound1", "mcSound2", "no1", "mcHeadSnd"})
        if (auto* c = b->child<rt::Clip>(n)) c->gotoAndStop(1);
  }
  stopAllSound();
}

rt::Clip* AppState::mainBook() const { return ROOT ? ROOT->book() : nullptr; }

void AppState::showPause() const {
  if (ROOT)
    if (auto* p = ROOT->control("btnPause")) p->visible = true;
}

rt::Clip* AppState::alphabetTrack() const { return ROOT ? ROOT->child<rt::Clip>("mcAlifBaTaSnd") : nullptr; }

void AppState::playIntoChannel(const rt::Sound& s) { SndChannel = s.play(); }

void AppState::applySettings() {
  // The gap after a repeat is read where a track repeats; the speed acts in the player.
  if (rt::Player::exists()) rt::Player::get().setSpeechSpeed(settings.speed);
}

namespace {
int pageNow(const AppState& s) {
  rt::Clip* b = s.mainBook();
  return b ? b->currentFrame() : 0;
}
}  // namespace

void AppState::noteTappedSegment(rt::Clip* track, const std::string& label) {
  if (!track) return;
  ModelItem m;
  m.page = pageNow(*this);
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
  if (!modelItem || !ROOT || !ROOT->bookShown() || modelItem->page != pageNow(*this)) return nullptr;
  if (modelItem->sound.empty() && modelItem->track.expired()) return nullptr;
  return &*modelItem;
}

void AppState::loadLearner() {
  if (learner.loaded()) return;
  std::shared_ptr<platform::Store> store;
  if (auto* stores = services.stores) store = stores->open(Const::SHARED_OBJ_NAME);
  std::vector<std::string> complaints;
  settings = learner.load(std::move(store), &complaints);
  if (rt::Player::exists())
    if (auto* log = rt::Player::get().platform().log)
      for (const auto& c : complaints) log->debug(c);
  applySettings();
}

bool AppState::takeInStore() {
  auto* stores = services.stores;
  if (!stores || !learner.loaded()) return false;
  auto store = stores->open(Const::SHARED_OBJ_NAME);
  if (!store || !store->refresh()) return false;
  settings = learner.reread();
  applySettings();
  return true;
}

std::optional<std::string> AppState::changeSetting(const std::string& name, const std::string& value) {
  if (auto err = settings.set(name, value)) return err;
  learner.saveSetting(name, settings);
  applySettings();
  return std::nullopt;
}
