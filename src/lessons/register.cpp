#include "lessons/register.h"

#include "lessons/letter_forms.h"
#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/sound_track.h"

namespace lessons {

void registerClasses(rt::Library& lib, AppState& state) {
  AppState* st = &state;
  size_t n = 0;
  const TrackRow* tracks = trackRows(&n);
  for (size_t i = 0; i < n; ++i) {
    Repeat v = tracks[i].variant;
    linkWithState<SoundTrack>(lib, tracks[i].symbol, state, v);
  }
  const HeadingRow* heads = headingRows(&n);
  for (size_t i = 0; i < n; ++i) {
    std::string sub = heads[i].subHeading;
    lib.link(heads[i].symbol,
             [sub](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<HeadingClip>(std::move(s), sub); });
  }
  for (const ControllerRow& row : controllerRows()) {
    const ControllerRow* r = &row;
    lib.link(row.name, [st, r](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<LessonPage>(std::move(s), *st, *r); });
  }
  for (const QuestionRow& row : questionRows()) {
    const QuestionRow* r = &row;
    lib.link(row.name, [st, r](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<QuestionPage>(std::move(s), *st, *r); });
  }
  linkWithState<CharsForms>(lib, "mcCharsForms", state, true, std::string("akshro_ke_vifinn_roop_head"));
  linkWithState<CharsForms>(lib, "mcCharsExtraForms", state, false, std::string());
  linkWithState<FormsBook>(lib, "mcForms", state);
  linkWithState<Forms2Book>(lib, "mcForms2", state);
  linkWithState<SpeakingPicture>(lib, "mcharkaaat", state);
  linkWithState<ReplayingHeading>(lib, "excercise", state, 2, std::string("SndMusk"));
  linkWithState<ReplayingHeading>(lib, "yaddastkhail", state, 62, std::string());
}

}  // namespace lessons
