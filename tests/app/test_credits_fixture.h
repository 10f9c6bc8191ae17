#pragma once
// A small stage for the outreach screens: a hand-made scene with the credits overlay, the
// other-apps strip, the donation popups and the link clips, in a pack folder of its own, on
// the recording services. Frame 1 of the root is "the page"; frame 2 holds none of it, so
// going 1 → 2 → 1 enters the page anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "content/pack.h"
#include "platform/headless/headless.h"
#include "runtime/draw.h"
#include "runtime/player.h"
#include "shell/belmaro.h"
#include "ui/register.h"

namespace uifx {

using nlohmann::json;

inline std::filesystem::path sourceAdvertDir() {
  return std::filesystem::path(TEST_PACK_DIR) / ".." / ".." / "self_advert";
}

// Text 12 units a character (UTF-8 code point), whatever the font.
class FixedMetrics : public rt::TextMetrics {
 public:
  double width(const std::string& text, rt::FontRole, double, bool) override {
    double n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. "AB" measures 24, and
    // a Devanagari letter of three bytes measures 12.
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) ++n;
    return 12 * n;
  }
};

// Keeps the draw list it was last asked to render; the picture is blank.
class RecordingRenderer : public rt::StageRenderer {
 public:
  std::shared_ptr<platform::Image> render(const rt::DrawList& list, double, double, const rt::Color& bg, int w,
                                          int h) override {
    // The list and the background are copied, so a test can search them after the call has
    // returned. The counter tells a new picture from a reused one.
    last = list;
    background = bg;
    ++renders;
    auto img = std::make_shared<platform::Image>();
    img->width = w;
    img->height = h;
    return img;
  }
  bool writePng(const platform::Image&, const std::string&) override { return false; }
  rt::DrawList last;
  rt::Color background;
  int renders = 0;
};

// A browser whose opens can be made to fail.
class Browser : public platform::UrlOpener {
 public:
  bool open(const std::string& url, const std::string& target) override {
    // A failed open returns before anything is recorded, so "opened" lists successful opens alone.
    if (!works) return false;
    opened.push_back({url, target});
    return true;
  }
  struct Opened {
    std::string url, target;
  };
  std::vector<Opened> opened;
  bool works = true;
};

inline json rect(double w, double h, const std::string& fill, const std::string& name = "", double x = 0,
                 double y = 0) {
  // The "name" key is left out when no name is given, so unnamed shapes cannot be looked up by
  // path.
  json p = {{"shape", {{"type", "rect"}, {"w", w}, {"h", h}, {"fill", fill}}}, {"x", x}, {"y", y}};
  if (!name.empty()) p["name"] = name;
  return p;
}
inline json text(const std::string& t, double x, double y, double w, double h, const std::string& name = "") {
  // Plain text lets the pointer through, so a label lying on a button does not catch the button's
  // taps. Giving the text a name turns this round.
  json p = {{"text", {{"text", t}, {"size", 20}, {"w", w}, {"h", h}}}, {"x", x}, {"y", y}, {"mouse", false}};
  if (!name.empty()) {
    p["name"] = name;
    p["mouse"] = true;
  }
  return p;
}
inline json place(const std::string& symbol, double x, double y, const std::string& name, json extra = json::object()) {
  json p = {{"symbol", symbol}, {"x", x}, {"y", y}, {"name", name}};
  // The extras are written last and replace a base key of the same name, such as x or y.
  for (auto& [k, v] : extra.items()) p[k] = v;
  return p;
}
// Takes the placement by value: the caller's object stays as it was and the enlarged copy is
// returned.
inline json with(json p, const json& extra) {
  for (auto& [k, v] : extra.items()) p[k] = v;
  return p;
}
inline json button(double w, double h) { return {{"kind", "button"}, {"placements", {rect(w, h, "#336699")}}}; }

// The scene: everything on frame 1 of the root, nothing on frame 2.
inline json scene() {
  json s;
  auto& sy = s["symbols"];
  // Both frames carry a stop, so the root stays where it is put instead of running on to the empty
  // second frame. The placements are limited to frame 1 for the same reason: leaving it removes
  // them.
  sy["uiroot"] = {{"frames", 2},
                  {"actions", {{"1", "stop"}, {"2", "stop"}}},
                  {"placements",
                   {with(rect(750, 1334, "#fdf6e3", "page"), {{"from", 1}, {"to", 1}}),
                    place("mcHelp", 20, 20, "mcHelp", {{"from", 1}, {"to", 1}}),
                    place("mcDownloadPartTwo", 20, 200, "mcDownloadPartTwo", {{"from", 1}, {"to", 1}}),
                    place("mcAppLinkA", 20, 320, "mcAppLinkA", {{"from", 1}, {"to", 1}}),
                    place("mcAppLinkB", 260, 320, "mcAppLinkB", {{"from", 1}, {"to", 1}}),
                    place("mcAppLinkC", 500, 320, "mcAppLinkC", {{"from", 1}, {"to", 1}}),
                    place("mcYouTube", 20, 440, "mcYouTube", {{"from", 1}, {"to", 1}}),
                    place("our_other_apps", 380, 440, "our_other_apps", {{"from", 1}, {"to", 1}}),
                    place("sprite211", 380, 560, "sprite211", {{"from", 1}, {"to", 1}}),
                    place("mcAppWithMask", 0, 1000, "mcAppWithMask", {{"from", 1}, {"to", 1}}),
                    place("mcPaypal", 65, 200, "mcPopup", {{"from", 1}, {"to", 1}, {"visible", false}}),
                    place("mcBankDetails", 65, 260, "mcPopup2", {{"from", 1}, {"to", 1}, {"visible", false}})}}};
  sy["mcHelp.btnHelp"] = button(220, 80);
  sy["mcHelp"] = {{"placements", {place("mcHelp.btnHelp", 0, 0, "btnHelp")}}};
  // Makes a clip with one button inside. The button's symbol is named after both, as in
  // "mcAppLinkA.btn", so three clips can each have a child called "btn" without sharing a symbol.
  auto link = [&](const std::string& clip, const std::string& btn) {
    sy[clip + "." + btn] = button(200, 96);
    sy[clip] = {{"placements", {place(clip + "." + btn, 0, 0, btn)}}};
  };
  link("mcDownloadPartTwo", "btnDownload");
  link("mcAppLinkA", "btn");
  link("mcAppLinkB", "btn");
  link("mcAppLinkC", "btn");
  sy["mcYouTube.btnYoutube"] = {{"placements", {rect(300, 96, "#b3261e")}}};  // a clip used as a button
  sy["mcYouTube"] = {{"placements", {place("mcYouTube.btnYoutube", 0, 0, "btnYoutube")}}};
  link("our_other_apps", "btn1");
  sy["sprite211"] = {{"placements", {rect(346, 96, "#eeeeee")}}};
  // the strip
  sy["mcIcon"] = {{"placements", json::array()}};
  sy["AppIcon"] = {{"placements",
                    {rect(120, 158, "#ffffff00", "mcBg"), place("mcIcon", 0, 0, "mcIcons"),
                     text("", 0, 124, 120, 30, "txtLabel")}}};
  // The container starts without children. An explicit json::array() is needed, because an empty
  // pair of braces would make null instead of an empty list.
  sy["mcApps.container"] = {{"placements", json::array()}};
  sy["mcApps"] = {{"placements", {rect(750, 158, "#eeeeee", "mcBg"), place("mcApps.container", 0, 0, "app_container")}}};
  // The strip names its sibling mcMask as its mask. That shape is set invisible, so it bounds the
  // strip without being drawn as a black bar.
  sy["mcAppWithMask"] = {{"placements",
                          {place("mcApps", 0, 0, "mcApps", {{"mask", "mcMask"}}),
                           with(rect(750, 158, "#000000", "mcMask"), {{"visible", false}})}}};
  // donations
  json pp = json::array({rect(620, 820, "#fffaf0")});
  const char* amounts[] = {"5 USD", "10 USD", "20 USD", "50 USD", "100 USD", "200 USD"};
  // The radio buttons are named from 1 while the loop counts from 0: i = 3 gives rb4, labelled "50
  // USD", at y = 110 + 300 = 410.
  for (int i = 0; i < 6; ++i) {
    std::string n = "rb" + std::to_string(i + 1);
    sy["mcPaypal." + n] = {{"kind", "button"},
                           {"placements",
                            {rect(540, 88, "#ffffff"),
                             {{"shape", {{"type", "circle"}, {"r", 22}, {"fill", "#ffffff"}, {"stroke", "#264653"}}},
                              {"x", 50},
                              {"y", 44}},
                             text(amounts[i], 100, 20, 300, 48)}}};
    pp.push_back(place("mcPaypal." + n, 40, 110 + i * 100, n));
  }
  sy["mcPaypal.submit"] = button(260, 80);
  sy["mcPaypal.btnClose"] = button(260, 80);
  pp.push_back(place("mcPaypal.submit", 40, 700, "submit"));
  pp.push_back(place("mcPaypal.btnClose", 320, 700, "btnClose"));
  sy["mcPaypal"] = {{"placements", pp}};
  sy["mcBankDetails"] = {{"placements", {rect(620, 700, "#fffaf0"), text("Bank: X", 40, 120, 500, 50)}}};
  // the credits overlay
  json cr = json::array({rect(750, 1334, "#0d2b29", "mcBg")});
  // Adds a symbol and its placement together. The backdrop is already in the list, so each call
  // stacks its clip above it.
  auto clip = [&](const std::string& n, double x, double y, double w, double h, bool isButton) {
    sy["CreditsScreen." + n] = isButton ? button(w, h) : json{{"placements", {rect(w, h, "#fffaf0")}}};
    cr.push_back(place("CreditsScreen." + n, x, y, n));
  };
  // The clips start at x = 40 and the lowest ends at 1098 + 96 = 1194, which leaves the lower left
  // corner to the backdrop; a tap there, such as at (10, 1320), reaches it alone.
  clip("mcHead", 40, 80, 670, 110, false);
  clip("pic1", 40, 220, 340, 240, false);
  clip("pic2", 400, 220, 340, 240, false);
  clip("nameHafiz", 40, 490, 670, 120, false);
  clip("btnShareToFriends", 40, 650, 670, 96, true);
  clip("btnRateUs", 40, 762, 670, 96, true);
  clip("btnSendFeedback", 40, 874, 670, 96, true);
  clip("btnOurWork", 40, 986, 670, 96, true);
  clip("btnMail", 40, 1098, 670, 96, false);
  sy["CreditsScreen"] = {{"placements", cr}};
  s["version"] = 1;
  s["fps"] = 24;
  s["stage"] = {{"width", 750}, {"height", 1334}, {"color", "#fdf6e3"}};
  s["root"] = "uiroot";
  s["fonts"] = json::object();
  s["sounds"] = json::object();
  return s;
}

// The rig: its own pack folder (with the other-apps list the test gives, or none), a manual
// clock and recording services.
struct Rig {
  struct Options {
    std::optional<std::string> appList;  // the list's text; none: no list file
    bool logos = true;                   // copy the packaged logos
    bool metrics = true;                 // give the platform text metrics
    bool settle = true;                  // let the first frame's delayed calls run
    bool services = true;                // the device offers share, mail and rating
    RunConfig config = {};               // the run's edition
  };
  // The order counts: the folder and list file exist before the scene is parsed, the classes are
  // registered before the player is made, and the state knows its player before boot runs the
  // first frame.
  explicit Rig(Options o) : state(o.config) {
    static int n = 0;
    // The process number keeps test programs running side by side apart, and the counter separates
    // the rigs within one of them.
    dir = std::filesystem::temp_directory_path() /
          ("dravilo-ui-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // A folder left by an earlier process with the same number is cleared first, so old logos or
    // an old list cannot leak in and copy_file meets no existing target.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "self_advert" / "logo");
    if (o.logos)
      for (auto& f : std::filesystem::directory_iterator(sourceAdvertDir() / "logo"))
        std::filesystem::copy_file(f.path(), dir / "self_advert" / "logo" / f.path().filename());
    if (o.appList) std::ofstream(dir / "self_advert" / "app_list.xml", std::ios::binary) << *o.appList;
    lib = content::parseScene(scene().dump(), dir.string());
    ui::registerClasses(*lib, state);
    rt::Platform p;
    p.audio = &audio;
    // Without this the three pointers keep their defaults, which is how a test plays a device that
    // offers no sharing, mail or rating. The browser is set either way.
    if (o.services) {
      state.services.share = &services;
      state.services.mail = &services;
      state.services.rate = &services;
    }
    state.services.browser = &browser;
    p.log = &services;
    p.text = o.metrics ? &metrics : nullptr;
    p.renderer = &renderer;
    player = std::make_unique<rt::Player>(clock, p, lib);
    // Sound time follows the player's own clock, which can differ from the manual one while the
    // player is catching up. The fallback covers the moments when no player exists.
    audio.setTimeSource([this] { return player ? player->now() : clock.now(); });
    state.runOn(player.get());
    player->boot();
    if (o.settle) settle();
  }
  Rig() : Rig(Options{packagedList()}) {}
  // The packaged list, in the store edition or not.
  static Rig inEdition(bool store) {
    // The rig is built in place in the caller's variable. It could not be moved there, as the
    // player, the platform and the audio callback hold pointers to its members.
    Options o{packagedList()};
    o.config.isGooglePlayStore = store;
    return Rig(o);
  }
  ~Rig() {
    // The state's hold on an open overlay goes first, then the player with its display tree; after
    // that the state forgets the player. Removing the folder uses an error code, because an
    // exception must not leave a destructor.
    state.creditWindow.reset();
    player.reset();
    state.runOn(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A list file that cannot be opened gives an empty text, and the rig then writes an empty list
  // file, which is not the same as writing none.
  static std::string packagedList() {
    std::ifstream in(sourceAdvertDir() / "app_list.xml", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  rt::Clip& root() const { return *dynamic_cast<rt::Clip*>(player->root()); }
  template <class T = rt::DisplayObject>
  T* at(const std::string& path) const {
    // Walks from the root one name at a time. For "mcHelp/btnHelp" the first slash is at 6, so
    // "mcHelp" is looked up, start becomes 7 and the rest is the last name. An unknown name, or a
    // step into something that is no container, gives null; wildcards are not understood.
    rt::DisplayObject* o = player->root();
    size_t start = 0;
    while (o && start <= path.size()) {
      size_t end = path.find('/', start);
      std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      auto* c = dynamic_cast<rt::Container*>(o);
      o = c ? c->childByName(part) : nullptr;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // An object of another type than T also gives null, so a null result does not tell which of
    // the two went wrong.
    return dynamic_cast<T*>(o);
  }
  rt::DisplayObject& must(const std::string& path) const {
    auto* o = at(path);
    // Throwing stops the test with the path in the message, where a null pointer would crash the
    // whole run.
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }

  void wait(double ms) {
    // The target is computed once, then the clock is set and the player advanced to that same
    // instant, so both agree when the call returns.
    const rt::Instant t = clock.now() + rt::toMicros(rt::Millis(ms));
    clock.set(t);
    player->advanceTo(t);
  }
  // Lets the delayed calls made on entering a frame run (the list's read).
  void settle() { wait(1); }

  rt::Point centre(const rt::DisplayObject& o) const {
    rt::Rect b = o.boundsOnStage();
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  void tap(const std::string& path) {
    // The tap goes to the centre of the object's bounds through normal hit testing. Anything lying
    // on top at that point receives it instead, just as with a finger.
    rt::Point c = centre(must(path));
    player->pointerDown(c.x, c.y);
    player->pointerUp(c.x, c.y);
  }

  std::filesystem::path dir;
  // Declared before the audio recorder, which takes the clock in its initialiser; members are
  // built in the order of declaration.
  rt::ManualClock clock;
  headless::RecordingAudio audio{clock};
  headless::RecordingServices services;
  Browser browser;
  FixedMetrics metrics;
  RecordingRenderer renderer;
  AppState state;  // the run's shared state: outlives the player
  std::shared_ptr<rt::Library> lib;
  std::unique_ptr<rt::Player> player;
};

}  // namespace uifx
