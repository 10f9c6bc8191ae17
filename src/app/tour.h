#pragma once
// The tour of the book: every page as a picture and one contact sheet of them all, made on a
// virtual clock without a window (what `make run` shows where there is no display).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "runtime/draw.h"
#include "runtime/library.h"

namespace app {

struct TourOptions {
  std::string dir;  // where page-NN.png and contact.png go (made when missing)
  // The learner's settings for the tour (`--setting`).
  std::vector<std::pair<std::string, std::string>> settings;
};

// Draws with `renderer` (which writes the PNG files) and measures text with `text` (may be
// null). Prints where the pictures went; 0 when every page and the sheet were written, else 1.
int tour(std::shared_ptr<rt::Library> lib, rt::StageRenderer& renderer, rt::TextMetrics* text, const TourOptions& o);

// A picture scaled down to w × h by averaging the pixels each target pixel covers.
platform::Image shrink(const platform::Image& src, int w, int h);

}  // namespace app
