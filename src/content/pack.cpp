#include "content/pack.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace content {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw PackError("scene.json: " + where + ": " + what);
}

double num(const json& o, const char* k, double dflt, const std::string& where) {
  auto it = o.find(k);
  if (it == o.end() || it->is_null()) return dflt;
  if (!it->is_number()) fail(where, std::string("'") + k + "' must be a number");
  return it->get<double>();
}

bool flag(const json& o, const char* k, bool dflt, const std::string& where) {
  auto it = o.find(k);
  if (it == o.end() || it->is_null()) return dflt;
  if (!it->is_boolean()) fail(where, std::string("'") + k + "' must be true or false");
  return it->get<bool>();
}

std::string str(const json& o, const char* k, const std::string& dflt, const std::string& where) {
  auto it = o.find(k);
  if (it == o.end() || it->is_null()) return dflt;
  if (!it->is_string()) fail(where, std::string("'") + k + "' must be text");
  return it->get<std::string>();
}

// A whole number (a frame, a frame count, a length), held within int before it is converted.
int whole(const json& o, const char* k, int dflt, const std::string& where) {
  double v = num(o, k, dflt, where);
  if (v != std::floor(v)) fail(where, std::string("'") + k + "' must be a whole number");
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

int frameNumber(const json& v, const std::string& where) {
  if (!v.is_number_integer()) fail(where, "frame numbers are whole numbers");
  return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>(), -1000000000, 1000000000));
}

int frameKey(const std::string& k, const std::string& where) {
  try {
    size_t used = 0;
    int f = std::stoi(k, &used);
    if (used != k.size()) throw std::invalid_argument(k);
    return f;
  } catch (const std::exception&) {
    fail(where, "'" + k + "' is not a frame number");
  }
}

rt::Placement placement(const json& j, int frames, const std::string& where) {
  if (!j.is_object()) fail(where, "a placement is an object");
  rt::Placement p;
  p.name = str(j, "name", "", where);
  std::string w = where + " '" + p.name + "'";
  p.from = whole(j, "from", 1, w);
  p.to = whole(j, "to", frames, w);
  if (p.from < 1 || p.to < p.from || p.to > frames)
    fail(w, "frames " + std::to_string(p.from) + ".." + std::to_string(p.to) + " outside 1.." + std::to_string(frames));
  p.x = num(j, "x", 0, w);
  p.y = num(j, "y", 0, w);
  p.sx = num(j, "sx", 1, w);
  p.sy = num(j, "sy", 1, w);
  p.alpha = num(j, "alpha", 1, w);
  p.visible = flag(j, "visible", true, w);
  p.mouse = flag(j, "mouse", true, w);
  p.mask = str(j, "mask", "", w);
  if (j.contains("symbol")) {
    p.type = rt::Placement::Type::Symbol;
    p.symbol = str(j, "symbol", "", w);
    if (p.symbol.empty()) fail(w, "empty symbol name");
  } else if (j.contains("shape")) {
    const json& s = j["shape"];
    if (!s.is_object()) fail(w, "'shape' is an object");
    p.type = rt::Placement::Type::Shape;
    p.shape.type = str(s, "type", "rect", w);
    if (p.shape.type != "rect" && p.shape.type != "roundrect" && p.shape.type != "circle")
      fail(w, "unknown shape type '" + p.shape.type + "'");
    p.shape.w = num(s, "w", 0, w);
    p.shape.h = num(s, "h", 0, w);
    p.shape.r = num(s, "r", 0, w);
    p.shape.strokeWidth = num(s, "sw", 0, w);
    p.shape.fill = rt::Color::parse(str(s, "fill", "#00000000", w));
    p.shape.stroke = rt::Color::parse(str(s, "stroke", "#00000000", w));
  } else if (j.contains("text")) {
    const json& t = j["text"];
    if (!t.is_object()) fail(w, "'text' is an object");
    p.type = rt::Placement::Type::Text;
    p.text.text = str(t, "text", "", w);
    p.text.font = rt::fontRoleFromName(str(t, "font", "latin", w));
    p.text.size = num(t, "size", 32, w);
    p.text.w = num(t, "w", 100, w);
    p.text.h = num(t, "h", 40, w);
    p.text.color = rt::Color::parse(str(t, "color", "#000000", w));
    std::string a = str(t, "align", "left", w);
    p.text.align = a == "center" ? rt::Align::Center : a == "right" ? rt::Align::Right : rt::Align::Left;
    p.text.editable = flag(t, "editable", false, w);
    p.text.bold = flag(t, "bold", false, w);
    p.text.restrict = str(t, "restrict", "", w);
    p.text.maxChars = whole(t, "maxChars", 0, w);
  } else if (j.contains("bitmap")) {
    const json& b = j["bitmap"];
    if (!b.is_object()) fail(w, "'bitmap' is an object");
    p.type = rt::Placement::Type::Bitmap;
    p.bitmap.file = str(b, "file", "", w);
    p.bitmap.w = num(b, "w", 0, w);
    p.bitmap.h = num(b, "h", 0, w);
  } else {
    fail(w, "a placement needs 'symbol', 'shape', 'text' or 'bitmap'");
  }
  if (j.contains("keys")) {
    if (!j["keys"].is_array()) fail(w, "'keys' is a list");
    for (const json& k : j["keys"]) {
      if (!k.is_object()) fail(w, "a key is an object");
      rt::PlacementKey pk;
      pk.frame = whole(k, "f", 1, w);
      if (pk.frame < 1 || pk.frame > frames)
        fail(w, "key on frame " + std::to_string(pk.frame) + " outside 1.." + std::to_string(frames));
      if (k.contains("x")) pk.x = num(k, "x", 0, w);
      if (k.contains("y")) pk.y = num(k, "y", 0, w);
      if (k.contains("sx")) pk.sx = num(k, "sx", 1, w);
      if (k.contains("sy")) pk.sy = num(k, "sy", 1, w);
      if (k.contains("alpha")) pk.alpha = num(k, "alpha", 1, w);
      if (k.contains("visible")) pk.visible = flag(k, "visible", true, w);
      p.keys.push_back(pk);
    }
    std::stable_sort(p.keys.begin(), p.keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  }
  return p;
}

}  // namespace

std::shared_ptr<rt::Library> parseScene(const std::string& text, const std::string& baseDir) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw PackError("scene.json: not valid JSON");
  if (!doc.is_object()) throw PackError("scene.json: the top level is an object");
  auto lib = std::make_shared<rt::Library>();
  lib->baseDir = baseDir;
  lib->fps = whole(doc, "fps", 24, "top");
  if (lib->fps < 1 || lib->fps > 240) fail("top", "fps out of range");
  if (doc.contains("stage")) {
    const json& s = doc["stage"];
    if (!s.is_object()) fail("stage", "an object");
    lib->stageW = num(s, "width", 750, "stage");
    lib->stageH = num(s, "height", 1334, "stage");
    lib->stageColor = rt::Color::parse(str(s, "color", "#ffffff", "stage"));
  }
  lib->root = str(doc, "root", "main", "top");
  if (doc.contains("fonts")) {
    if (!doc["fonts"].is_object()) fail("fonts", "an object");
    for (auto& [k, v] : doc["fonts"].items()) {
      if (!v.is_string()) fail("fonts", k + " is a file name");
      lib->fonts[k] = v.get<std::string>();
    }
  }
  if (doc.contains("sounds")) {
    if (!doc["sounds"].is_object()) fail("sounds", "an object");
    for (auto& [k, v] : doc["sounds"].items()) {
      if (!v.is_object()) fail("sound " + k, "an object");
      rt::SoundInfo si;
      si.file = str(v, "file", "", "sound " + k);
      si.ms = whole(v, "ms", 0, "sound " + k);
      lib->sounds[k] = si;
    }
  }
  if (!doc.contains("symbols") || !doc["symbols"].is_object()) fail("top", "'symbols' is missing");
  for (auto& [name, j] : doc["symbols"].items()) {
    std::string where = "symbol " + name;
    if (!j.is_object()) fail(where, "a symbol is an object");
    auto s = std::make_shared<rt::Symbol>();
    s->name = name;
    std::string kind = str(j, "kind", "clip", where);
    if (kind != "clip" && kind != "button") fail(where, "kind is 'clip' or 'button'");
    s->button = kind == "button";
    s->frames = whole(j, "frames", 1, where);
    if (s->frames < 1 || s->frames > 100000) fail(where, "frame count out of range");
    s->stream = str(j, "stream", "", where);
    if (j.contains("labels")) {
      if (!j["labels"].is_object()) fail(where, "'labels' is an object");
      for (auto& [l, f] : j["labels"].items()) {
        int fr = frameNumber(f, where + " label " + l);
        if (fr < 1 || fr > s->frames) fail(where, "label '" + l + "' on a frame out of range");
        s->addLabel(l, fr);
      }
    }
    if (j.contains("actions")) {
      if (!j["actions"].is_object()) fail(where, "'actions' is an object");
      for (auto& [f, a] : j["actions"].items()) {
        int fr = frameKey(f, where);
        if (fr < 1 || fr > s->frames) fail(where, "action on frame " + f + " out of range");
        if (!a.is_string()) fail(where, "an action is a name");
        s->actions[fr] = a.get<std::string>();
      }
    }
    if (j.contains("placements")) {
      if (!j["placements"].is_array()) fail(where, "'placements' is a list");
      for (const json& p : j["placements"]) s->placements.push_back(placement(p, s->frames, where));
    }
    lib->add(s);
  }
  if (!lib->find(lib->root)) fail("top", "root symbol '" + lib->root + "' is not in the library");
  return lib;
}

std::shared_ptr<rt::Library> loadPack(const std::string& dir) {
  std::ifstream in(dir + "/scene.json", std::ios::binary);
  if (!in) throw PackError("no scene.json in " + dir);
  std::stringstream ss;
  ss << in.rdbuf();
  return parseScene(ss.str(), dir);
}

}  // namespace content
