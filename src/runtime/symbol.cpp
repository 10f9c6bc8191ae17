/*
 * Answers label questions for a timeline and turns symbol names into display objects. Labels are
 * kept twice, by name for frameOf and by frame for the two lookups here, and addLabel feeds both.
 * Library::create takes the definition from find and prefers a factory over the plain Button or
 * Clip.
 */
#include "runtime/symbol.h"

#include <algorithm>

#include "runtime/clip.h"
#include "runtime/library.h"

namespace rt {

std::string Symbol::labelAtOrBefore(int frame) const {
  std::string out;
  for (auto& [f, l] : labels) {
    if (f > frame) break;
    out = l;
  }
  return out;
}

std::string Symbol::labelOn(int frame) const {
  for (auto& [f, l] : labels)
    if (f == frame) return l;
  return "";
}

void Symbol::addLabel(const std::string& label, int frame) {
  labelFrames[label] = frame;
  labels.emplace_back(frame, label);
  // Stable, so labels sharing a frame stay in the order added: labelOn gives the first of them,
  // labelAtOrBefore the last.
  std::stable_sort(labels.begin(), labels.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

std::shared_ptr<const Symbol> Library::find(const std::string& name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : it->second;
}

std::string Library::symbolOfInstance(const std::string& in, const std::string& instance, int frame) const {
  auto s = find(in);
  if (!s) return "";
  // Frame 0 matches a placement whatever its span; the first match in display order wins.
  for (auto& p : s->placements)
    if (p.name == instance && p.type == Placement::Type::Symbol && (frame == 0 || p.spans(frame))) return p.symbol;
  return "";
}

std::shared_ptr<DisplayObject> Library::create(const std::string& symbolName) const {
  auto sym = find(symbolName);
  auto f = factories_.find(symbolName);
  if (f == factories_.end() && !sym) return nullptr;
  // Counts nested creations; the destructor takes the count back even when a factory throws.
  struct Making {
    int& depth;
    explicit Making(int& d) : depth(d) { ++depth; }
    ~Making() { --depth; }
  } making(making_);
  std::shared_ptr<DisplayObject> o;
  if (f != factories_.end())
    o = f->second(sym);
  else if (sym->button)
    o = std::make_shared<Button>(sym);
  else
    o = std::make_shared<Clip>(sym);
  if (o) o->symbolName = symbolName;
  return o;
}

}  // namespace rt
