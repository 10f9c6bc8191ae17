#pragma once
// The wiring of the lesson pages as the pack gives it (scene.json "tables"): the lesson and
// question rows of the controllers table, the sound tracks and the heading clips. The action
// kinds are code (lesson_page, sound_track, questions); the rows are data.
#include <memory>
#include <string>
#include <vector>

#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/sound_track.h"
#include "runtime/library.h"
#include "shell/rows.h"

namespace lessons {

struct Wiring {
  std::vector<ControllerRow> controllers;
  std::vector<TrackRow> tracks;
  std::vector<HeadingRow> headings;
  std::vector<QuestionRow> questions;
  const ControllerRow* controller(const std::string& name) const;
};

// One row of each; a row that is not as described throws, naming the table and the row.
ControllerRow readControllerRow(const rows::Row& r);
QuestionRow readQuestionRow(const rows::Row& r);

// Reads the tables of the library's pack (the controllers table's rows of kind "lesson", the
// default, and "questions"; the tracks; the headings); a pack without them has no lesson wiring.
std::shared_ptr<const Wiring> readWiring(const rt::Library& lib);

}  // namespace lessons
