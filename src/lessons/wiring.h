#pragma once
// The wiring of the lesson pages as the pack gives it (scene.json "tables"): the controllers'
// rows, the sound tracks, the heading clips and the question pages. The action kinds are code
// (lesson_page, sound_track, questions); the rows are data.
#include <memory>
#include <string>
#include <vector>

#include "lessons/lesson_page.h"
#include "lessons/questions.h"
#include "lessons/sound_track.h"
#include "runtime/library.h"

namespace lessons {

struct Wiring {
  std::vector<ControllerRow> controllers;
  std::vector<TrackRow> tracks;
  std::vector<HeadingRow> headings;
  std::vector<QuestionRow> questions;
  const ControllerRow* controller(const std::string& name) const;
};

// Reads the tables of the library's pack; a pack without them has no lesson wiring. A table
// that is not as described throws, naming the table and the row.
std::shared_ptr<const Wiring> readWiring(const rt::Library& lib);

}  // namespace lessons
