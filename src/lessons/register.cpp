/*
 * Binds symbols of the pack to the C++ classes that run them. The wiring tables are read first;
 * each track, heading, controller and question row then becomes a link on the library, and a fixed
 * set of symbols named in the code is linked last. A link for a heading or a page stores a
 * factory, so the object itself is made only when that factory is called.
 */
#include "lessons/register.h"

#include "lessons/items.h"
#include "lessons/letter_forms.h"
#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/sound_track.h"
#include "lessons/wiring.h"

namespace lessons {

void registerClasses(rt::Library& lib, AppState& state) {
  // The tracks, heading clips and page controllers are rows of the pack; their factories keep
  // the rows alive.
  std::shared_ptr<const Wiring> wiring = readWiring(lib);
  for (const TrackRow& row : wiring->tracks) linkWithState<SoundTrack>(lib, row.symbol, state, row.variant);
  for (const HeadingRow& row : wiring->headings) {
    // A copy of the text, so this factory needs nothing of the wiring afterwards.
    std::string sub = row.subHeading;
    lib.link(row.symbol, [sub](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<HeadingClip>(std::move(s), sub); });
  }
  // The learner's record counts the items of each chapter of the index.
  std::string book = lib.symbolOfInstance(lib.root, "mcCon");
  // A book symbol that is not found only skips this count; the links below are still made.
  if (auto bs = lib.find(book)) state.learner.setBook(bs->frames, chapterItems(lib, *wiring, book));
  // The page factories keep this bare pointer, so the state must outlive every page they make.
  AppState* st = &state;
  for (const ControllerRow& row : wiring->controllers) {
    const ControllerRow* r = &row;
    lib.link(row.name, [st, wiring, r](std::shared_ptr<const rt::Symbol> s) {
      return std::make_shared<LessonPage>(std::move(s), *st, *r);
    });
  }
  for (const QuestionRow& row : wiring->questions) {
    const QuestionRow* r = &row;
    lib.link(row.name, [st, wiring, r](std::shared_ptr<const rt::Symbol> s) {
      return std::make_shared<QuestionPage>(std::move(s), *st, *r);
    });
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
