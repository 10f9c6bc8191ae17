#include "lessons/sound_track.h"

#include <iterator>
#include <utility>

#include "lessons/audio.h"
#include "runtime/player.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {
using R = Repeat;
constexpr TrackRow kTracks[] = {
    {"DAL_JAAL_RAA_SND", R::Plain, 19, false},
    {"SAL_SAB_SND", R::Plain, 20, false},
    {"aadan_snd", R::Plain, 12, false},
    {"alif_ta_qaf_sound_mc", R::Plain, 19, false},
    {"fa_sound_mc", R::Plain, 14, false},
    {"mcSnd2Sakal", R::Plain, 14, false},
    {"mcSndMatra", R::Plain, 13, false},
    {"mc_ch2_1", R::Plain, 36, false},
    {"mcsnd22", R::Plain, 40, false},
    {"mcAlifSnd", R::GameGuarded, 30, false},
    {"Symbol8", R::StopAll, 8, false},
    {"aadama_snd", R::StopAll, 8, false},
    {"ai_sndsco", R::StopAll, 30, true},
    {"aina_snd", R::StopAll, 14, false},
    {"aufi_snd", R::StopAll, 8, false},
    {"auuu_indic", R::StopAll, 30, true},
    {"bababa_snd", R::StopAll, 11, false},
    {"bababa_snd2", R::StopAll, 10, false},
    {"bababa_snd3", R::StopAll, 5, false},
    {"beaayatihi_snd", R::StopAll, 3, true},
    {"darasa_snd", R::StopAll, 8, false},
    {"deeni_snd", R::StopAll, 8, false},
    {"eebeeindi", R::StopAll, 30, true},
    {"hamza_kahada_zair_snd", R::StopAll, 31, false},
    {"harunu_snd", R::StopAll, 6, false},
    {"haza_snd", R::StopAll, 4, false},
    {"iebadi_snd", R::StopAll, 6, false},
    {"ilafisnd", R::StopAll, 8, false},
    {"intamunjeru_snd", R::StopAll, 14, false},
    {"jaalahu_snd", R::StopAll, 4, false},
    {"jada_snd", R::StopAll, 12, false},
    {"khada_zabar_idica", R::StopAll, 31, false},
    {"lahu_snd", R::StopAll, 8, false},
    {"mcch3_3", R::StopAll, 31, false},
    {"nuhu_snd", R::StopAll, 8, false},
    {"oooooo", R::StopAll, 30, true},
    {"rusulu_snd", R::StopAll, 12, false},
    {"snd2pais", R::StopAll, 31, false},
    {"snd2zair", R::StopAll, 31, false},
    {"snd_of_tana", R::StopAll, 25, false},
    {"sndBasicPhonic", R::StopAll, 30, false},
    {"snddozabardanwala", R::StopAll, 30, false},
    {"sndOfAu", R::StopAll, 30, true},
    {"sndtairanaba", R::StopAll, 13, false},
    {"ulta_pais_snd", R::StopAll, 30, true},
    {"xcxc", R::StopAll, 29, true},
    {"zabar_snd", R::StopAll, 31, false},
    {"zair_snd", R::StopAll, 8, false},
    // the surahs read line by line, one segment a line
    {"fatiha_snd", R::StopAll, 7, false},
    {"ikhlas_snd", R::StopAll, 5, false},
    {"kausar_snd", R::StopAll, 4, false},
    {"falaq_snd", R::StopAll, 6, false},
    {"nas_snd", R::StopAll, 7, false},
};

constexpr HeadingRow kHeadings[] = {
    {"mcHeadSnd5", "no1"},  {"mcHeadSnd8", "no1"},          {"mcHeadSnd9", "no1"},
    {"mcHeadSnd10", "no1"}, {"mcHeadSndkaha", "mcSubTitle"}, {"mcHeadSndpais", "mcSubTitle"},
};
}  // namespace

const TrackRow* trackRows(size_t* count) {
  *count = std::size(kTracks);
  return kTracks;
}

const HeadingRow* headingRows(size_t* count) {
  *count = std::size(kHeadings);
  return kHeadings;
}

SoundTrack::SoundTrack(std::shared_ptr<const rt::Symbol> s, AppState& app, Repeat variant) : rt::Clip(std::move(s)), app_(app), variant_(variant) {}

void SoundTrack::frameAction(const std::string& name) {
  if (name == "rest") {
    stop();
    // The alphabet track also silences whatever plays when it comes to rest. Its first rest is
    // where it is made, with the book state: nothing of its own sounds then, and the index
    // narration started in the same step must be heard.
    const bool placed = std::exchange(restedOnce_, true);
    if (variant_ == Repeat::GameGuarded && placed && rt::Player::exists()) rt::Player::get().stopAllSounds();
  } else if (name == "segmentEnd") {
    segmentEnd();
  } else if (name == "finalHold") {
    stop();
  } else {
    rt::Clip::frameAction(name);
  }
}

void SoundTrack::segmentEnd() {
  stop();
  if (!app_.LOOPING) return;
  // The label to repeat is read now, not when the track was started. A label this track lacks
  // plays nothing: the track stays held here and nothing else changes.
  const std::string label = app_.FRAME_STR;
  if (frameOfLabel(label) == 0) return;
  // Keep this object alive: the global stop below may send it to rest from inside its own step.
  auto keep = self();
  if (variant_ != Repeat::Plain) app_.stopAllSound();
  if (variant_ == Repeat::GameGuarded) {
    rt::Clip* book = app_.mainBook();
    if (book && book->symbol() && book->symbol()->labelOn(book->currentFrame()) == AppState::GAME_LABEL) return;
  }
  // The repeat starts within this frame step: no silence between two passes.
  gotoAndPlay(label);
}

HeadingClip::HeadingClip(std::shared_ptr<const rt::Symbol> s, std::string subHeading)
    : rt::Clip(std::move(s)), sub_(std::move(subHeading)) {}

void HeadingClip::frameAction(const std::string& name) {
  if (name == "rest" || name == "hold") {
    stop();
  } else if (name == "haltSub") {
    rest(childClip(parent(), sub_));
  } else {
    rt::Clip::frameAction(name);
  }
}

}  // namespace lessons
