/*
 * Turns one line of text into an action on the running app and a JSON answer. Host::command splits
 * the line into words, and act picks the branch: input and lookups go to the player, pages and
 * settings to the app, dialogs to the platform's records. Some refusals are returned as error
 * objects, others are thrown and given the same form in command. What needs time to pass goes
 * through wait and drag, which move the clock themselves when advance is set and otherwise hand
 * the request back to the caller.
 */
#include "driver/commands.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "driver/paths.h"
#include "runtime/text_field.h"

namespace driver {

using nlohmann::json;

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

json error(const std::string& what) { return json{{"error", what}}; }

// stod stops at the first character it cannot use, so the whole text must have been consumed:
// "12px" uses 2 of 4 characters and is refused. "inf" and "nan" do parse, hence the finite check.
// `out` may have been written even when the result is false.
bool toNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

json streamsOf(rt::Player& p) {
  json streams = json::array();
  for (auto* c : p.soundingStreams()) {
    if (!c->streamSounding()) continue;
    std::string l = c->currentLabel();
    streams.push_back({{"path", pathOf(p, c)},
                       {"symbol", c->symbolName},
                       {"frame", c->currentFrame()},
                       {"label", l.empty() ? json(nullptr) : json(l)}});
  }
  return streams;
}

// Reads the library's symbols, not the live objects, so the answer does not depend on the page now
// shown. Success is an array, failure a single error object.
json pagesOf(rt::Player& p) {
  // The book is the main timeline's child `mcCon`; its frames are the pages.
  rt::Library& lib = p.library();
  std::shared_ptr<const rt::Symbol> book;
  if (auto sym = lib.symbolOfInstance(lib.root, "mcCon"); !sym.empty()) book = lib.find(sym);
  if (!book) return error("the pack has no book mcCon");
  json out = json::array();
  for (int f = 1; f <= book->frames; ++f) {
    std::string l = book->labelOn(f);
    json syms = json::array();
    // A symbol placed twice on the same page is listed twice.
    for (auto& pl : book->placements)
      if (pl.spans(f) && pl.type == rt::Placement::Type::Symbol) syms.push_back(pl.symbol);
    out.push_back({{"page", f}, {"label", l.empty() ? json(nullptr) : json(l)}, {"symbols", syms}});
  }
  return out;
}

json act(Host& host, const std::string& cmd, const std::vector<std::string>& w, const std::string& rest) {
  // w[0] is the command word itself, so n arguments take n + 1 words.
  auto needArgs = [&](size_t n) {
    if (w.size() < n + 1) throw std::runtime_error("needs " + std::to_string(n) + " argument(s)");
  };
  // Indexes w unchecked: call needArgs first, or test the size as `drag` does for its optional
  // time.
  auto number = [&](size_t i) {
    double v;
    if (!toNumber(w[i], v)) throw std::runtime_error("'" + w[i] + "' is not a number");
    return v;
  };
  app::Run* running = host.run();
  if (!running) return error("the app is not running");
  rt::Player* p = &running->player();
  app::App* run = &running->app();
  if (cmd == "state") {
    json s = run ? run->stateJson() : json::object();
    s["t"] = round2(p->nowMs());
    s["exited"] = p->exitRequested();
    s["streams"] = streamsOf(*p);
    json platformPart = host.platformState();
    // Merged last, so a platform key replaces one of the same name set above.
    for (auto& [k, v] : platformPart.items()) s[k] = v;
    return s;
  }
  // Stands before the exit check so that an app that has exited can be started again. `p` and
  // `run` were fetched before the restart and must not be used after it.
  if (cmd == "restart") {
    running->restart();
    return nullptr;
  }
  if (p->exitRequested()) return error("the app has exited; only state and restart act");

  if (cmd == "tap" || cmd == "click") {
    needArgs(1);
    auto* obj = findPath(*p, w[1]);
    if (!obj) return error("no object at " + w[1]);
    rt::Rect b = obj->boundsOnStage();
    // The press goes in by position, at the centre of the object's box: x 10 and width 40 give 30.
    // The object itself is not handed to the player, and no time passes between press and release.
    double x = b.x + b.w / 2, y = b.y + b.h / 2;
    bool touch = cmd == "tap";
    p->pointerDown(x, y, 0, touch);
    p->pointerUp(x, y, 0, touch);
    return nullptr;
  }
  if (cmd == "down" || cmd == "move" || cmd == "up") {
    needArgs(2);
    double x = number(1), y = number(2);
    if (cmd == "down") p->pointerDown(x, y);
    if (cmd == "move") p->pointerMove(x, y);
    if (cmd == "up") p->pointerUp(x, y);
    return nullptr;
  }
  if (cmd == "drag") {
    needArgs(4);
    double x1 = number(1), y1 = number(2), x2 = number(3), y2 = number(4);
    double ms = w.size() > 5 ? number(5) : 200;
    if (ms < 0) throw std::runtime_error("a drag takes a time of 0 ms or more");
    return host.drag(x1, y1, x2, y2, ms);
  }
  if (cmd == "key") {
    needArgs(1);
    rt::Key k;
    if (w[1] == "back")
      k = rt::Key::Back;
    else if (w[1] == "menu")
      k = rt::Key::Menu;
    else if (w[1] == "search")
      k = rt::Key::Search;
    else
      return error("unknown key '" + w[1] + "' (back, menu, search)");
    p->keyDown(k);
    return nullptr;
  }
  // Sends the rest of the line rather than the words, so blanks inside the text survive; a bare
  // `type` sends empty text.
  if (cmd == "type") {
    p->textInput(rest);
    return nullptr;
  }
  if (cmd == "wait") {
    needArgs(1);
    double ms = number(1);
    if (ms < 0) return error("wait takes 0 ms or more");
    return host.wait(ms);
  }
  if (cmd == "answer") {
    needArgs(1);
    // "-" stands for the empty text, since needArgs wants a word. The result has two levels: no
    // value means no dialog was open, a false value that no button carries the text.
    auto r = host.records().answer(rest == "-" ? "" : rest);
    if (!r) return error("no dialog is open");
    if (!*r) return error("the dialog has no button '" + rest + "'");
    return nullptr;
  }
  if (cmd == "goto") {
    needArgs(1);
    double n = number(1);
    // 2.5 is refused here, while "3.0" passes as page 3.
    if (n != std::floor(n)) return error("a page is a whole number");
    if (!run || !run->gotoPage(static_cast<int>(n))) return error("no page " + w[1]);
    return nullptr;
  }
  if (cmd == "setting") {
    needArgs(2);
    if (!run) return error("the app is not running");
    // The setter returns a message only when it refuses. The value is one word, so anything after
    // a second blank is ignored.
    if (auto err = run->setSetting(w[1], w[2])) return error(*err);
    return nullptr;
  }
  if (cmd == "get") {
    needArgs(1);
    auto* obj = findPath(*p, w[1]);
    if (!obj) return error("no object at " + w[1]);
    return describe(*obj, w[1]);
  }
  if (cmd == "pages") return pagesOf(*p);
  if (cmd == "shot") {
    needArgs(1);
    return host.shot(rest);
  }
  return error("unknown command '" + cmd + "'");
}

}  // namespace

// Every key is present for every kind of object; those that do not apply stay null, so a reader
// need not test for them. Children are given by name only, one level down.
json describe(rt::DisplayObject& o, const std::string& path) {
  rt::Rect b = o.boundsOnStage();
  json j{{"path", path},
         {"kind", o.kindName()},
         {"symbol", o.symbolName.empty() ? json(nullptr) : json(o.symbolName)},
         {"visible", o.visible},
         {"alpha", round2(o.alpha)},
         {"x", round2(b.x)},
         {"y", round2(b.y)},
         {"width", round2(b.w)},
         {"height", round2(b.h)},
         {"frame", nullptr},
         {"label", nullptr},
         {"totalFrames", nullptr},
         {"text", nullptr},
         {"playing", nullptr},
         {"children", json::array()}};
  if (auto* c = dynamic_cast<rt::Clip*>(&o)) {
    j["frame"] = c->currentFrame();
    std::string l = c->currentLabel();
    j["label"] = l.empty() ? json(nullptr) : json(l);
    j["totalFrames"] = c->totalFrames();
    j["playing"] = c->isPlaying();
  }
  if (auto* t = dynamic_cast<rt::TextField*>(&o)) j["text"] = t->text;
  if (auto* c = dynamic_cast<rt::Container*>(&o))
    for (auto& ch : c->children()) j["children"].push_back(ch->name);
  return j;
}

json Host::wait(double ms) {
  if (!advance) return {{"wait", ms}};
  advance(ms);
  return nullptr;
}

// Ten equal steps, with time passing before each move: 0 to 100 in 200 ms moves to 10 after 20 ms,
// to 20 after 40 ms, and the last step lands on the end point, where the release follows. Needs a
// run, which act has checked.
json Host::drag(double x1, double y1, double x2, double y2, double ms) {
  if (!advance) return {{"drag", {x1, y1, x2, y2, ms}}};
  rt::Player* p = &run()->player();
  p->pointerDown(x1, y1);
  for (int i = 1; i <= 10; ++i) {
    advance(ms / 10);
    // A restart or an exit meanwhile ends the drag where it is.
    if (!run() || &run()->player() != p || p->exitRequested()) return nullptr;
    p->pointerMove(x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
  }
  p->pointerUp(x2, y2);
  return nullptr;
}

json Host::platformState() {
  json s = json::object();
  s["sounds"] = records_.sounds();
  s["dialog"] = records_.dialog();
  json notes = json::array();
  if (app::Run* r = run()) {
    // Due in ms of the run's clock.
    const rt::Clock& clock = r->clock();
    // The wall time at which the run's clock stood at zero. With the wall at 5000 and 2000 ms
    // elapsed it is 3000, so a note due at wall time 8000 is reported as 5000.
    const int64_t base = clock.wallMs() - rt::sinceStartMs(clock.now());
    if (auto* n = r->backend().services.notifications)
      for (auto& note : n->pending())
        notes.push_back({{"id", note.id},
                         {"due", note.dueMs - base},
                         {"title", note.title},
                         {"message", note.message},
                         {"action", note.action}});
  }
  s["notifications"] = notes;
  s["opened"] = records_.opened();
  s["shared"] = records_.shared();
  s["mail"] = records_.mail();
  return s;
}

json Host::shot(const std::string& file) {
  if (file.empty()) return json{{"error", "shot needs a file name"}};
  app::Run* r = run();
  // Null both without a run and on a backend that has no renderer; the two get the same answer.
  rt::StageRenderer* renderer = r ? r->backend().runtime.renderer : nullptr;
  if (!renderer) return json{{"error", "no renderer on this platform"}};
  const rt::Library& lib = r->library();
  auto img = r->player().renderStage(static_cast<int>(lib.stageW), static_cast<int>(lib.stageH));
  if (!img || !renderer->writePng(*img, file)) return json{{"error", "cannot write " + file}};
  return json{{"shot", file}, {"width", img->width}, {"height", img->height}};
}

json Host::command(const std::string& raw) {
  Host& host = *this;
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream ss(line);
  std::vector<std::string> w;
  for (std::string s; ss >> s;) w.push_back(s);
  // Blank lines and lines whose first word starts with '#' give no answer. Words read by >> are
  // never empty, so w[0][0] exists.
  if (w.empty() || w[0][0] == '#') return nullptr;
  const std::string& cmd = w[0];
  // Everything after the command word, less one separating space: "type  hi" leaves " hi". Further
  // blanks, also at the end, belong to the argument.
  std::string rest = line.substr(std::min(line.size(), line.find(cmd) + cmd.size()));
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  try {
    return act(host, cmd, w, rest);
  } catch (const std::exception& e) {
    // The command's name goes in front: "wait x" answers "wait: 'x' is not a number".
    return error(cmd + ": " + e.what());
  }
}

}  // namespace driver
