#include "lessons/register.h"

#include "lessons/letter_forms.h"
#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/sound_track.h"

namespace lessons {

void registerClasses(rt::Library& lib) {
  size_t n = 0;
  const TrackRow* tracks = trackRows(&n);
  for (size_t i = 0; i < n; ++i) {
    Repeat v = tracks[i].variant;
    lib.link(tracks[i].symbol, [v](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<SoundTrack>(std::move(s), v); });
  }
  const HeadingRow* heads = headingRows(&n);
  for (size_t i = 0; i < n; ++i) {
    std::string sub = heads[i].subHeading;
    lib.link(heads[i].symbol,
             [sub](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<HeadingClip>(std::move(s), sub); });
  }
  for (const ControllerRow& row : controllerRows()) {
    const ControllerRow* r = &row;
    lib.link(row.name, [r](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<LessonPage>(std::move(s), *r); });
  }
  for (const QuestionRow& row : questionRows()) {
    const QuestionRow* r = &row;
    lib.link(row.name, [r](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<QuestionPage>(std::move(s), *r); });
  }
  lib.link("mcCharsForms", [](std::shared_ptr<const rt::Symbol> s) {
    return std::make_shared<CharsForms>(std::move(s), true, "akshro_ke_vifinn_roop_head");
  });
  lib.link("mcCharsExtraForms",
           [](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<CharsForms>(std::move(s), false, ""); });
  lib.link<FormsBook>("mcForms");
  lib.link<Forms2Book>("mcForms2");
  lib.link<SpeakingPicture>("mcharkaaat");
  lib.link("excercise",
           [](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<ReplayingHeading>(std::move(s), 2, "SndMusk"); });
  lib.link("yaddastkhail",
           [](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<ReplayingHeading>(std::move(s), 62, ""); });
}

}  // namespace lessons
