#include "content/pack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace content {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw PackError("scene.json: " + where + ": " + what);
}

// What a value is, in the words of an error message.
std::string kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::null: return "null";
    case json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}

// `o[k]` must be an object: the error names what it is instead.
const json& objectAt(const json& o, const char* k, const std::string& where) {
  const json& v = o.at(k);
  if (!v.is_object()) fail(where, std::string("'") + k + "' is " + kindOf(v) + ", not an object");
  return v;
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
  if (!j.is_object()) fail(where, "a placement is " + kindOf(j) + ", not an object");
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
    const json& s = objectAt(j, "shape", w);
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
    const json& t = objectAt(j, "text", w);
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
    const json& b = objectAt(j, "bitmap", w);
    p.type = rt::Placement::Type::Bitmap;
    p.bitmap.file = str(b, "file", "", w);
    p.bitmap.w = num(b, "w", 0, w);
    p.bitmap.h = num(b, "h", 0, w);
  } else {
    fail(w, "a placement needs 'symbol', 'shape', 'text' or 'bitmap'");
  }
  if (j.contains("keys")) {
    if (!j["keys"].is_array()) fail(w, "'keys' is " + kindOf(j["keys"]) + ", not a list");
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

// Symbols place symbols: no symbol may place itself, however far down, nor nest deeper than
// MAX_NESTING, nor make more than MAX_OBJECTS objects in all (every placement of every frame
// counted), so that what a hostile pack can ask for is bounded before anything is made.
void checkNesting(const rt::Library& lib) {
  struct Seen {
    int depth = 0;        // levels of symbols, this one included
    int64_t objects = 0;  // objects made, this one included
    bool done = false, open = false;
  };
  std::unordered_map<std::string, Seen> seen;
  std::vector<std::string> chain;
  std::function<const Seen&(const rt::Symbol&)> visit = [&](const rt::Symbol& s) -> const Seen& {
    Seen& me = seen[s.name];
    if (me.done) return me;
    if (me.open) {
      std::string path;
      auto from = std::find(chain.begin(), chain.end(), s.name);
      for (auto it = from; it != chain.end(); ++it) path += *it + " > ";
      fail("symbol " + s.name, "it places itself (" + path + s.name + ")");
    }
    if (chain.size() >= static_cast<size_t>(MAX_NESTING)) {
      std::string path;
      for (auto& n : chain) path += n + " > ";
      fail("symbol " + chain.front(), "symbols nest more than " + std::to_string(MAX_NESTING) + " deep (" + path +
                                          s.name + ")");
    }
    me.open = true;
    chain.push_back(s.name);
    int depth = 0;
    int64_t objects = 1;
    for (const auto& p : s.placements) {
      int64_t each = 1;
      if (p.type == rt::Placement::Type::Symbol)
        if (auto child = lib.find(p.symbol)) {
          const Seen& c = visit(*child);
          depth = std::max(depth, c.depth);
          each = c.objects;
        }
      objects = std::min<int64_t>(objects + each, MAX_OBJECTS + 1);
    }
    chain.pop_back();
    Seen& done = seen[s.name];  // the map may have grown meanwhile
    done.open = false;
    done.done = true;
    done.depth = depth + 1;
    done.objects = objects;
    if (objects > MAX_OBJECTS)
      fail("symbol " + s.name, "it makes more than " + std::to_string(MAX_OBJECTS) + " objects");
    return done;
  };
  // In name order, so that the same pack always gives the same message.
  std::vector<std::string> names;
  for (const auto& [n, sym] : lib.symbols()) names.push_back(n);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) visit(*lib.symbols().at(n));
}

}  // namespace

std::shared_ptr<rt::Library> parseScene(const std::string& text, const std::string& baseDir) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw PackError("scene.json: not valid JSON");
  if (!doc.is_object()) throw PackError("scene.json: the top level is " + kindOf(doc) + ", not an object");
  auto lib = std::make_shared<rt::Library>();
  lib->baseDir = baseDir;
  lib->fps = whole(doc, "fps", 24, "top");
  if (lib->fps < 1 || lib->fps > 240) fail("top", "fps out of range");
  if (doc.contains("stage")) {
    const json& s = objectAt(doc, "stage", "top");
    lib->stageW = num(s, "width", 750, "stage");
    lib->stageH = num(s, "height", 1334, "stage");
    lib->stageColor = rt::Color::parse(str(s, "color", "#ffffff", "stage"));
  }
  lib->root = str(doc, "root", "main", "top");
  if (doc.contains("tables"))
    for (auto& [k, v] : objectAt(doc, "tables", "top").items()) lib->tables[k] = v.dump();
  if (doc.contains("fonts")) {
    for (auto& [k, v] : objectAt(doc, "fonts", "top").items()) {
      if (!v.is_string()) fail("fonts", k + " is a file name");
      lib->fonts[k] = v.get<std::string>();
    }
  }
  if (doc.contains("sounds")) {
    for (auto& [k, v] : objectAt(doc, "sounds", "top").items()) {
      if (!v.is_object()) fail("sound " + k, "it is " + kindOf(v) + ", not an object");
      rt::SoundInfo si;
      si.file = str(v, "file", "", "sound " + k);
      si.ms = whole(v, "ms", 0, "sound " + k);
      lib->sounds[k] = si;
    }
  }
  if (!doc.contains("symbols")) fail("top", "'symbols' is missing");
  for (auto& [name, j] : objectAt(doc, "symbols", "top").items()) {
    std::string where = "symbol " + name;
    if (!j.is_object()) fail(where, "a symbol is " + kindOf(j) + ", not an object");
    auto s = std::make_shared<rt::Symbol>();
    s->name = name;
    std::string kind = str(j, "kind", "clip", where);
    if (kind != "clip" && kind != "button") fail(where, "kind is 'clip' or 'button'");
    s->button = kind == "button";
    s->frames = whole(j, "frames", 1, where);
    if (s->frames < 1 || s->frames > 100000) fail(where, "frame count out of range");
    s->stream = str(j, "stream", "", where);
    if (j.contains("labels")) {
      for (auto& [l, f] : objectAt(j, "labels", where).items()) {
        int fr = frameNumber(f, where + " label " + l);
        if (fr < 1 || fr > s->frames) fail(where, "label '" + l + "' on a frame out of range");
        s->addLabel(l, fr);
      }
    }
    if (j.contains("actions")) {
      for (auto& [f, a] : objectAt(j, "actions", where).items()) {
        int fr = frameKey(f, where);
        if (fr < 1 || fr > s->frames) fail(where, "action on frame " + f + " out of range");
        if (!a.is_string()) fail(where, "an action is a name");
        s->actions[fr] = a.get<std::string>();
      }
    }
    if (j.contains("placements")) {
      if (!j["placements"].is_array()) fail(where, "'placements' is " + kindOf(j["placements"]) + ", not a list");
      for (const json& p : j["placements"]) s->placements.push_back(placement(p, s->frames, where));
    }
    lib->add(s);
  }
  if (!lib->find(lib->root)) fail("top", "root symbol '" + lib->root + "' is not in the library");
  checkNesting(*lib);
  return lib;
}

std::shared_ptr<rt::Library> loadPack(const std::string& dir, const platform::AssetReader& assets) {
  const std::string file = dir + "/scene.json";
  platform::FileText got = assets.read(file, MAX_SCENE_BYTES);
  if (got.status == platform::FileText::Status::Missing) throw PackError("no scene.json in " + dir);
  if (!got.ok()) throw PackError("cannot read " + file + ": " + got.why);
  // A value nested past the limit would overflow the stack wherever it is walked.
  if (platform::jsonNesting(got.text, MAX_JSON_DEPTH + 1) > MAX_JSON_DEPTH)
    throw PackError(file + ": nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
  return parseScene(got.text, dir);
}

}  // namespace content
