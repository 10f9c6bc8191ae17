#pragma once
// How far the scrolled content of a scrolling page has moved since its drag began, in whole
// units with the fraction dropped. The book that scrolls a page's content offers it; content
// that finds no such book measures from its own last press.
namespace lessons {

class DriftSource {
 public:
  virtual ~DriftSource() = default;
  virtual int getDiff() const = 0;
};

// Taps that end a drag of more than this are ignored.
constexpr int kMaxDrift = 5;

}  // namespace lessons
