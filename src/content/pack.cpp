/*
 * Builds an rt::Library from a pack's scene.json, or throws PackError saying where the text is
 * wrong. loadPack() reads the file up to a size limit and gives it to parseScene(), which puts it
 * on a JsonTape, fills the top-level settings, tables, fonts and sounds, then makes each symbol
 * through symbol() and placement(). The small readers num(), flag(), str() and whole() give a
 * default for an absent or null member and refuse one of another type. Tape values point into the
 * text, so what the library keeps is copied out. checkNesting() comes last.
 */
#include "content/pack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/json_tape.h"
#include "platform/files.h"

namespace content {

using Value = JsonTape::Value;
using Kind = JsonTape::Kind;

namespace {

// Where in the scene a value is, for an error message: made into text only when there is one
// to give (a scene has thousands of placements).
class Where {
 public:
  Where(const char* text) : a_(text) {}
  // Holds a view, not a copy: a string made in the call, as in fail("symbol " + s.name, ...),
  // lives just long enough, but a named Where needs its text to outlive it.
  Where(const std::string& text) : a_(text) {}
  // "symbol NAME", "sound NAME"
  Where(std::string_view kind, std::string_view name) : a_(kind), b_(name) {}
  // A placement of a symbol: "symbol NAME 'PLACEMENT'"
  Where(const Where* symbol, std::string_view placement) : parent_(symbol), b_(placement) {}
  std::string text() const {
    // For placement btn of symbol menu, the parent gives "symbol menu" and this adds " 'btn'".
    if (parent_) return parent_->text() + " '" + std::string(b_) + "'";
    return std::string(a_) + std::string(b_);
  }

 private:
  const Where* parent_ = nullptr;
  std::string_view a_, b_;
};

[[noreturn]] void fail(const Where& where, const std::string& what) {
  throw PackError("scene.json: " + where.text() + ": " + what);
}

// What a value is, in the words of an error message.
std::string kindOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Object: return "an object";
    case Kind::Array: return "an array";
    case Kind::String: return "text";
    case Kind::Bool: return "true or false";
    case Kind::Null: return "null";
    default: return "a number";
  }
}

// A member of an object as read: its value (none when absent) and its key, for messages.
struct Member {
  Value v;
  const char* key;
};

// The members of one object that a reader knows, read in one pass (the others are ignored; of
// a key given twice the last counts), then taken by their place in `keys`.
template <size_t N>
class Fields {
 public:
  // The key table is kept by reference and must outlive this object, so callers hand in static
  // arrays.
  Fields(const Value& o, const std::array<std::string_view, N>& keys) : keys_(keys) {
    for (auto [k, v] : o.members())
      for (size_t i = 0; i < N; ++i)
        if (k == keys_[i]) {
          values_[i] = v;
          break;
        }
  }
  // data() serves as a C string only because the tables are made from literals, which end in a
  // zero.
  Member operator[](size_t i) const { return {values_[i], keys_[i].data()}; }

 private:
  const std::array<std::string_view, N>& keys_;
  std::array<Value, N> values_{};
};

// The member must be an object: the error names what it is instead.
Value objectAt(Member m, const Where& where) {
  // The member must be present, since the kind tests need a tape behind the value; callers look
  // with contains() or test the Value first.
  if (!m.v.isObject()) fail(where, std::string("'") + m.key + "' is " + kindOf(m.v) + ", not an object");
  return m.v;
}
Value objectAt(const Value& o, const char* k, const Where& where) { return objectAt({o.find(k), k}, where); }

double num(Member m, double dflt, const Where& where) {
  // Absent is tested first: isNull() may not be asked of a value that is not there.
  if (!m.v || m.v.isNull()) return dflt;
  if (!m.v.isNumber()) fail(where, std::string("'") + m.key + "' must be a number");
  return m.v.number();
}
double num(const Value& o, const char* k, double dflt, const Where& where) { return num({o.find(k), k}, dflt, where); }

bool flag(Member m, bool dflt, const Where& where) {
  if (!m.v || m.v.isNull()) return dflt;
  if (!m.v.isBool()) fail(where, std::string("'") + m.key + "' must be true or false");
  return m.v.boolean();
}

std::string str(Member m, std::string_view dflt, const Where& where) {
  if (!m.v || m.v.isNull()) return std::string(dflt);
  if (!m.v.isString()) fail(where, std::string("'") + m.key + "' must be text");
  return std::string(m.v.string());
}
std::string str(const Value& o, const char* k, std::string_view dflt, const Where& where) {
  return str({o.find(k), k}, dflt, where);
}

// A whole number (a frame, a frame count, a length), held within int before it is converted.
int whole(Member m, int dflt, const Where& where) {
  double v = num(m, dflt, where);
  // Goes by the value and not the spelling: 24.0 and 2.4e1 pass as 24, 1.5 does not.
  if (v != std::floor(v)) fail(where, std::string("'") + m.key + "' must be a whole number");
  // Converting a double beyond int is undefined, so 5e9 becomes 1000000000 here and, for a frame,
  // then fails the range check.
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
int whole(const Value& o, const char* k, int dflt, const Where& where) { return whole({o.find(k), k}, dflt, where); }

int frameNumber(const Value& v, const Where& where) {
  // Stricter than whole(): 3.0 is refused, as isWhole() wants neither fraction nor exponent.
  if (!v.isWhole()) fail(where, "frame numbers are whole numbers");
  return static_cast<int>(std::clamp<int64_t>(v.whole(), -1000000000, 1000000000));
}

int frameKey(const std::string& k, const Where& where) {
  try {
    size_t used = 0;
    int f = std::stoi(k, &used);
    // stoi stops at the first character that does not fit: "12a" gives 12 with used = 2 of 3, and
    // is refused. Its own exceptions, for no digits or too large a number, end in the same
    // message.
    if (used != k.size()) throw std::invalid_argument(k);
    return f;
  } catch (const std::exception&) {
    fail(where, "'" + k + "' is not a frame number");
  }
}

rt::Placement placement(const Value& j, int frames, const Where& where) {
  if (!j.isObject()) fail(where, "a placement is " + kindOf(j) + ", not an object");
  // The order must match `keys` below, as f[X] takes the member by its place in that table.
  enum { Name, From, To, X, Y, Sx, Sy, Alpha, Visible, Mouse, Mask, Symbol, Shape, Text, Bitmap, Keys };
  static constexpr std::array<std::string_view, 16> keys = {"name",    "from",  "to",   "x",      "y",     "sx",
                                                            "sy",      "alpha", "visible", "mouse", "mask",  "symbol",
                                                            "shape",   "text",  "bitmap",  "keys"};
  const Fields f(j, keys);
  rt::Placement p;
  p.name = str(f[Name], "", where);
  // Made once the name is known, so that later errors can give it. It looks into p.name, which
  // must not change from here on.
  const Where w(&where, p.name);
  p.from = whole(f[From], 1, w);
  p.to = whole(f[To], frames, w);
  // Frames count from 1 and both ends are included. In a symbol of 10 frames, `from` 4 without a
  // `to` gives 4..10, while `to` 12 is refused.
  if (p.from < 1 || p.to < p.from || p.to > frames)
    fail(w, "frames " + std::to_string(p.from) + ".." + std::to_string(p.to) + " outside 1.." + std::to_string(frames));
  p.x = num(f[X], 0, w);
  p.y = num(f[Y], 0, w);
  p.sx = num(f[Sx], 1, w);
  p.sy = num(f[Sy], 1, w);
  p.alpha = num(f[Alpha], 1, w);
  p.visible = flag(f[Visible], true, w);
  p.mouse = flag(f[Mouse], true, w);
  p.mask = str(f[Mask], "", w);
  // The first of symbol, shape, text and bitmap that is present decides the type, and the others
  // are ignored. A null counts as present: a null symbol becomes an empty name and fails, and a
  // null shape fails as not an object.
  if (f[Symbol].v) {
    p.type = rt::Placement::Type::Symbol;
    p.symbol = str(f[Symbol], "", w);
    if (p.symbol.empty()) fail(w, "empty symbol name");
  } else if (f[Shape].v) {
    static constexpr std::array<std::string_view, 7> shapeKeys = {"type", "w", "h", "r", "sw", "fill", "stroke"};
    const Fields s(objectAt(f[Shape], w), shapeKeys);
    p.type = rt::Placement::Type::Shape;
    p.shape.type = str(s[0], "rect", w);
    if (p.shape.type != "rect" && p.shape.type != "roundrect" && p.shape.type != "circle")
      fail(w, "unknown shape type '" + p.shape.type + "'");
    p.shape.w = num(s[1], 0, w);
    p.shape.h = num(s[2], 0, w);
    p.shape.r = num(s[3], 0, w);
    p.shape.strokeWidth = num(s[4], 0, w);
    p.shape.fill = rt::Color::parse(str(s[5], "#00000000", w));
    p.shape.stroke = rt::Color::parse(str(s[6], "#00000000", w));
  } else if (f[Text].v) {
    static constexpr std::array<std::string_view, 11> textKeys = {"text",  "font",     "size", "w",        "h",       "color",
                                                                  "align", "editable", "bold", "restrict", "maxChars"};
    const Fields t(objectAt(f[Text], w), textKeys);
    p.type = rt::Placement::Type::Text;
    p.text.text = str(t[0], "", w);
    p.text.font = rt::fontRoleFromName(str(t[1], "latin", w));
    p.text.size = num(t[2], 32, w);
    p.text.w = num(t[3], 100, w);
    p.text.h = num(t[4], 40, w);
    p.text.color = rt::Color::parse(str(t[5], "#000000", w));
    std::string a = str(t[6], "left", w);
    // An unknown alignment falls back to left, while an unknown shape type is an error.
    p.text.align = a == "center" ? rt::Align::Center : a == "right" ? rt::Align::Right : rt::Align::Left;
    p.text.editable = flag(t[7], false, w);
    p.text.bold = flag(t[8], false, w);
    p.text.restrict = str(t[9], "", w);
    p.text.maxChars = whole(t[10], 0, w);
  } else if (f[Bitmap].v) {
    static constexpr std::array<std::string_view, 3> bitmapKeys = {"file", "w", "h"};
    const Fields b(objectAt(f[Bitmap], w), bitmapKeys);
    p.type = rt::Placement::Type::Bitmap;
    p.bitmap.file = str(b[0], "", w);
    p.bitmap.w = num(b[1], 0, w);
    p.bitmap.h = num(b[2], 0, w);
  } else {
    fail(w, "a placement needs 'symbol', 'shape', 'text' or 'bitmap'");
  }
  // An absent list leaves p.keys untouched; null is present and is refused.
  if (const Value ks = f[Keys].v) {
    if (!ks.isArray()) fail(w, "'keys' is " + kindOf(ks) + ", not a list");
    static constexpr std::array<std::string_view, 7> keyKeys = {"f", "x", "y", "sx", "sy", "alpha", "visible"};
    p.keys.reserve(ks.size());
    for (const Value k : ks.elements()) {
      if (!k.isObject()) fail(w, "a key is an object");
      const Fields kf(k, keyKeys);
      rt::PlacementKey pk;
      pk.frame = whole(kf[0], 1, w);
      if (pk.frame < 1 || pk.frame > frames)
        fail(w, "key on frame " + std::to_string(pk.frame) + " outside 1.." + std::to_string(frames));
      // Set only when given, so a key on x alone leaves the other properties as PlacementKey
      // starts them. A null counts as given and sets the default named here.
      if (kf[1].v) pk.x = num(kf[1], 0, w);
      if (kf[2].v) pk.y = num(kf[2], 0, w);
      if (kf[3].v) pk.sx = num(kf[3], 1, w);
      if (kf[4].v) pk.sy = num(kf[4], 1, w);
      if (kf[5].v) pk.alpha = num(kf[5], 1, w);
      if (kf[6].v) pk.visible = flag(kf[6], true, w);
      p.keys.push_back(pk);
    }
    // Keys may come in any order in the text; the stable sort keeps two on the same frame in the
    // order written.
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
  // Results by symbol name. A symbol that is done is answered from here, so its placements are
  // walked once however often it is placed.
  std::unordered_map<std::string, Seen> seen;
  std::vector<std::string> chain;
  std::function<const Seen&(const rt::Symbol&)> visit = [&](const rt::Symbol& s) -> const Seen& {
    Seen& me = seen[s.name];
    if (me.done) return me;
    // Still open means the walk came back to a symbol on its own chain. When a places b and b
    // places a, the chain is a, b and the message ends in (a > b > a).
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
    // Counts the symbol itself, then one for each plain placement and the whole count of each
    // placed symbol. A button of 3 shapes makes 4, and a screen with two such buttons and a text
    // makes 1 + 4 + 4 + 1 = 10.
    int64_t objects = 1;
    for (const auto& p : s.placements) {
      // A placed symbol that the library lacks stays at 1; it is not an error here.
      int64_t each = 1;
      if (p.type == rt::Placement::Type::Symbol)
        if (auto child = lib.find(p.symbol)) {
          const Seen& c = visit(*child);
          depth = std::max(depth, c.depth);
          each = c.objects;
        }
      // Held at one past the limit: enough to fail the test below, and the sum cannot overflow
      // however many placements there are.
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
  // Symbols that the root never reaches are checked as well.
  for (const auto& n : names) visit(*lib.symbols().at(n));
}

// One symbol of the scene.
std::shared_ptr<rt::Symbol> symbol(std::string_view key, const Value& j) {
  const std::string name(key);
  const Where where("symbol ", name);
  if (!j.isObject()) fail(where, "a symbol is " + kindOf(j) + ", not an object");
  auto s = std::make_shared<rt::Symbol>();
  s->name = name;
  std::string kind = str(j, "kind", "clip", where);
  if (kind != "clip" && kind != "button") fail(where, "kind is 'clip' or 'button'");
  s->button = kind == "button";
  // Read before labels, actions and placements, which are all checked against it.
  s->frames = whole(j, "frames", 1, where);
  if (s->frames < 1 || s->frames > 100000) fail(where, "frame count out of range");
  s->stream = str(j, "stream", "", where);
  if (j.contains("labels")) {
    for (auto [l, f] : objectAt(j, "labels", where).members()) {
      const std::string label(l);
      int fr = frameNumber(f, where.text() + " label " + label);
      if (fr < 1 || fr > s->frames) fail(where, "label '" + label + "' on a frame out of range");
      s->addLabel(label, fr);
    }
  }
  if (j.contains("actions")) {
    for (auto [f, a] : objectAt(j, "actions", where).members()) {
      const std::string frame(f);
      // JSON keys are text, so the frame has to be parsed. "5" and "05" are the same frame, and
      // the later action replaces the earlier.
      int fr = frameKey(frame, where);
      if (fr < 1 || fr > s->frames) fail(where, "action on frame " + frame + " out of range");
      if (!a.isString()) fail(where, "an action is a name");
      s->actions[fr] = std::string(a.string());
    }
  }
  if (const Value ps = j.find("placements")) {
    if (!ps.isArray()) fail(where, "'placements' is " + kindOf(ps) + ", not a list");
    s->placements.reserve(ps.size());
    for (const Value p : ps.elements()) s->placements.push_back(placement(p, s->frames, where));
  }
  return s;
}

}  // namespace

std::shared_ptr<rt::Library> parseScene(const std::string& text, const std::string& baseDir) {
  JsonTape tape;
  // A value nested past the limit would overflow the stack wherever it is walked.
  if (!tape.parse(text, MAX_JSON_DEPTH))
    throw PackError(tape.tooDeep() ? "scene.json: nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"
                                   : "scene.json: not valid JSON");
  const Value doc = tape.root();
  if (!doc.isObject()) throw PackError("scene.json: the top level is " + kindOf(doc) + ", not an object");
  auto lib = std::make_shared<rt::Library>();
  lib->baseDir = baseDir;
  lib->fps = whole(doc, "fps", 24, "top");
  if (lib->fps < 1 || lib->fps > 240) fail("top", "fps out of range");
  if (doc.contains("stage")) {
    const Value s = objectAt(doc, "stage", "top");
    lib->stageW = num(s, "width", 750, "stage");
    lib->stageH = num(s, "height", 1334, "stage");
    lib->stageColor = rt::Color::parse(str(s, "color", "#ffffff", "stage"));
  }
  // Only a name as yet; it is looked up after the symbols have been read.
  lib->root = str(doc, "root", "main", "top");
  // Each table as the pack wrote it, for the app to read as it needs.
  if (doc.contains("tables"))
    for (auto [k, v] : objectAt(doc, "tables", "top").members()) lib->tables[std::string(k)] = std::string(v.text());
  if (doc.contains("fonts")) {
    for (auto [k, v] : objectAt(doc, "fonts", "top").members()) {
      if (!v.isString()) fail("fonts", std::string(k) + " is a file name");
      lib->fonts[std::string(k)] = std::string(v.string());
    }
  }
  if (doc.contains("sounds")) {
    for (auto [k, v] : objectAt(doc, "sounds", "top").members()) {
      const Where where("sound ", k);
      if (!v.isObject()) fail(where, "it is " + kindOf(v) + ", not an object");
      rt::SoundInfo si;
      si.file = str(v, "file", "", where);
      si.ms = whole(v, "ms", 0, where);
      lib->sounds[std::string(k)] = si;
    }
  }
  if (!doc.contains("symbols")) fail("top", "'symbols' is missing");
  for (auto [key, j] : objectAt(doc, "symbols", "top").members()) lib->add(symbol(key, j));
  if (!lib->find(lib->root)) fail("top", "root symbol '" + lib->root + "' is not in the library");
  // Placements may name symbols that come later in the text, so this waits until all are added.
  checkNesting(*lib);
  return lib;
}

std::shared_ptr<rt::Library> loadPack(const std::string& dir, const platform::AssetReader& assets) {
  const std::string file = dir + "/scene.json";
  platform::FileText got = assets.read(file, MAX_SCENE_BYTES);
  // A pack without the file gets its own message; other failures pass on the reader's reason.
  if (got.status == platform::FileText::Status::Missing) throw PackError("no scene.json in " + dir);
  if (!got.ok()) throw PackError("cannot read " + file + ": " + got.why);
  return parseScene(got.text, dir);
}

}  // namespace content
