#include "driver/driver.h"

#include <cmath>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/pack.h"
#include "driver/paths.h"
#include "driver/session.h"
#include "app/app.h"

namespace driver {

using nlohmann::json;

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::vector<std::string> words(const std::string& line) {
  std::istringstream ss(line);
  std::vector<std::string> w;
  std::string s;
  while (ss >> s) w.push_back(s);
  return w;
}

bool toNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

json error(const std::string& what) { return json{{"error", what}}; }

}  // namespace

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

namespace {
// One answer line. Text that is not UTF-8 (a path of the machine's, say) is written with
// replacement characters rather than losing the answer.
std::string line(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

int run(const Options& o, std::istream& in, std::ostream& out) {
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(o);
    session->boot();
  } catch (const std::exception& e) {
    out << line(error(std::string("cannot start: ") + e.what())) << std::endl;
    return 1;
  }
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    auto w = words(text);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& cmd = w[0];
    std::string rest = text.substr(std::min(text.size(), text.find(cmd) + cmd.size()));
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    json answer;
    try {
      answer = session->command(cmd, w, rest);
    } catch (const std::exception& e) {
      answer = error(std::string(cmd) + ": " + e.what());
    }
    if (answer.is_array()) {
      // `pages` answers one object a line.
      for (auto& a : answer) out << line(a) << '\n';
      out.flush();
    } else if (!answer.is_null()) {
      out << line(answer) << std::endl;
    }
  }
  return 0;
}

json Session::command(const std::string& cmd, const std::vector<std::string>& w, const std::string& rest) {
  auto needArgs = [&](size_t n) {
    if (w.size() < n + 1) throw std::runtime_error("needs " + std::to_string(n) + " argument(s)");
  };
  auto number = [&](size_t i) {
    double v;
    if (!toNumber(w[i], v)) throw std::runtime_error("'" + w[i] + "' is not a number");
    return v;
  };
  if (cmd == "state") return state();
  if (cmd == "restart") {
    restart();
    return nullptr;
  }
  if (exited()) return error("the app has exited; only state and restart act");

  if (cmd == "tap" || cmd == "click") {
    needArgs(1);
    auto* obj = findPath(player(), w[1]);
    if (!obj) return error("no object at " + w[1]);
    rt::Rect b = obj->boundsOnStage();
    double x = b.x + b.w / 2, y = b.y + b.h / 2;
    bool touch = cmd == "tap";
    player().pointerDown(x, y, 0, touch);
    player().pointerUp(x, y, 0, touch);
    return nullptr;
  }
  if (cmd == "down" || cmd == "move" || cmd == "up") {
    needArgs(2);
    double x = number(1), y = number(2);
    if (cmd == "down") player().pointerDown(x, y);
    if (cmd == "move") player().pointerMove(x, y);
    if (cmd == "up") player().pointerUp(x, y);
    return nullptr;
  }
  if (cmd == "drag") {
    needArgs(4);
    double x1 = number(1), y1 = number(2), x2 = number(3), y2 = number(4);
    double ms = w.size() > 5 ? number(5) : 200;
    if (ms < 0) throw std::runtime_error("a drag takes a time of 0 ms or more");
    player().pointerDown(x1, y1);
    for (int i = 1; i <= 10; ++i) {
      wait(ms / 10);
      if (exited()) return nullptr;
      player().pointerMove(x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
    }
    player().pointerUp(x2, y2);
    return nullptr;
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
    player().keyDown(k);
    return nullptr;
  }
  if (cmd == "type") {
    player().textInput(rest);
    return nullptr;
  }
  if (cmd == "wait") {
    needArgs(1);
    double ms = number(1);
    if (ms < 0) return error("wait takes 0 ms or more");
    wait(ms);
    return nullptr;
  }
  if (cmd == "answer") {
    needArgs(1);
    if (!dialog_.open()) return error("no dialog is open");
    std::string text = rest == "-" ? "" : rest;
    if (!dialog_.answer(text)) return error("the dialog has no button '" + rest + "'");
    return nullptr;
  }
  if (cmd == "goto") {
    needArgs(1);
    double n = number(1);
    if (n != std::floor(n)) return error("a page is a whole number");
    if (!app_->gotoPage(static_cast<int>(n))) return error("no page " + w[1]);
    return nullptr;
  }
  if (cmd == "get") {
    needArgs(1);
    auto* obj = findPath(player(), w[1]);
    if (!obj) return error("no object at " + w[1]);
    return describe(*obj, w[1]);
  }
  if (cmd == "pages") return pages();
  if (cmd == "shot") {
    needArgs(1);
    return shot(rest);
  }
  return error("unknown command '" + cmd + "'");
}

}  // namespace driver
