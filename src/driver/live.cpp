#include "driver/live.h"

#include <cmath>
#include <sstream>

#include "driver/paths.h"
#include "driver/session.h"

namespace driver {

using nlohmann::json;

namespace {

json error(const std::string& what) { return json{{"error", what}}; }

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

json pagesOf(rt::Player& p) {
  rt::Library& lib = p.library();
  auto root = lib.find(lib.root);
  std::shared_ptr<const rt::Symbol> book;
  if (root)
    for (auto& pl : root->placements)
      if (pl.name == "mcCon" && pl.type == rt::Placement::Type::Symbol) book = lib.find(pl.symbol);
  if (!book) return error("the pack has no book mcCon");
  json out = json::array();
  for (int f = 1; f <= book->frames; ++f) {
    std::string l = book->labelOn(f);
    json syms = json::array();
    for (auto& pl : book->placements)
      if (pl.spans(f) && pl.type == rt::Placement::Type::Symbol) syms.push_back(pl.symbol);
    out.push_back({{"page", f}, {"label", l.empty() ? json(nullptr) : json(l)}, {"symbols", syms}});
  }
  return out;
}

}  // namespace

json liveCommand(LiveApp& app, const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream ss(line);
  std::vector<std::string> w;
  for (std::string s; ss >> s;) w.push_back(s);
  if (w.empty() || w[0][0] == '#') return nullptr;
  const std::string& cmd = w[0];
  std::string rest = line.substr(std::min(line.size(), line.find(cmd) + cmd.size()));
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  try {
    auto needArgs = [&](size_t n) {
      if (w.size() < n + 1) throw std::runtime_error("needs " + std::to_string(n) + " argument(s)");
    };
    auto number = [&](size_t i) {
      double v;
      if (!toNumber(w[i], v)) throw std::runtime_error("'" + w[i] + "' is not a number");
      return v;
    };
    rt::Player* p = app.player();
    if (!p) return error("the app is not running");
    if (cmd == "state") {
      app::App* run = app.app ? app.app() : nullptr;
      json s = run ? run->stateJson() : json::object();
      s["t"] = std::round(p->nowMs() * 100) / 100;
      s["exited"] = p->exitRequested();
      s["streams"] = streamsOf(*p);
      json platformPart = app.platformState();
      for (auto& [k, v] : platformPart.items()) s[k] = v;
      return s;
    }
    if (cmd == "restart") {
      app.restart();
      return nullptr;
    }
    if (p->exitRequested()) return error("the app has exited; only state and restart act");
    if (cmd == "tap" || cmd == "click") {
      needArgs(1);
      auto* obj = findPath(*p, w[1]);
      if (!obj) return error("no object at " + w[1]);
      rt::Rect b = obj->boundsOnStage();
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
      double ms = w.size() > 5 ? number(5) : 200;
      if (ms < 0) throw std::runtime_error("a drag takes a time of 0 ms or more");
      return json{{"drag", {number(1), number(2), number(3), number(4), ms}}};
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
    if (cmd == "type") {
      p->textInput(rest);
      return nullptr;
    }
    if (cmd == "wait") {
      needArgs(1);
      double ms = number(1);
      if (ms < 0) return error("wait takes 0 ms or more");
      return json{{"wait", ms}};
    }
    if (cmd == "answer") {
      needArgs(1);
      auto r = app.answer(rest == "-" ? "" : rest);
      if (!r) return error("no dialog is open");
      if (!*r) return error("the dialog has no button '" + rest + "'");
      return nullptr;
    }
    if (cmd == "goto") {
      needArgs(1);
      double n = number(1);
      if (n != std::floor(n)) return error("a page is a whole number");
      app::App* run = app.app ? app.app() : nullptr;
      if (!run || !run->gotoPage(static_cast<int>(n))) return error("no page " + w[1]);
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
      return app.shot(rest);
    }
    return error("unknown command '" + cmd + "'");
  } catch (const std::exception& e) {
    return error(cmd + ": " + e.what());
  }
}

}  // namespace driver
