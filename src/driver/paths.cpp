/*
 * Translates between objects and slash-separated name paths: findPath walks down from the root by
 * recursive matching, pathOf climbs the parents back up to it. Names need not be unique, so a path
 * from pathOf may find an earlier namesake.
 */
#include "driver/paths.h"

#include <vector>

namespace driver {

namespace {

// Empty segments are dropped: "/a//b/" gives a and b.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Backtracks: when one namesake's subtree fails, the next sibling is tried. "**" first matches
// zero levels, then descends, keeping itself for each child.
rt::DisplayObject* match(rt::DisplayObject* o, const std::vector<std::string>& segs, size_t i) {
  if (i == segs.size()) return o;
  auto* c = dynamic_cast<rt::Container*>(o);
  if (segs[i] == "**") {
    if (auto* r = match(o, segs, i + 1)) return r;
    if (!c) return nullptr;
    for (auto& ch : c->children())
      if (auto* r = match(ch.get(), segs, i)) return r;
    return nullptr;
  }
  if (!c) return nullptr;
  for (auto& ch : c->children())
    if (ch->name == segs[i])
      if (auto* r = match(ch.get(), segs, i + 1)) return r;
  return nullptr;
}

}  // namespace

rt::DisplayObject* findPath(rt::Player& player, const std::string& path) {
  auto* root = player.root();
  if (!root) return nullptr;
  auto segs = split(path);
  if (segs.empty()) return root;
  return match(root, segs, 0);
}

std::string pathOf(const rt::Player& player, const rt::DisplayObject* o) {
  std::string p;
  for (; o && o != player.root(); o = o->parent()) p = p.empty() ? o->name : o->name + "/" + p;
  return p;
}

}  // namespace driver
