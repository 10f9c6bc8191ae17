// dravilo in the browser: the page (site/app.js) fetches the pack's scene, fonts and the
// other-apps list into /pack, then calls dravilo_start and drives the loop with dravilo_step.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "content/pack.h"
#include "driver/commands.h"
#include "platform/files.h"
#include "platform/web/web.h"
#include "runtime/player.h"
#include "runtime/text_field.h"

namespace {

// The browser's backend and the run on it; the page keeps the time, so the driver's `wait` and
// `drag` go back to the page to carry out.
struct WebApp {
  web::BrowserClock clock;
  web::CanvasPainter painter;
  web::LocalStoreProvider stores;
  web::PageDialog dialog;
  std::unique_ptr<web::PageNotifications> notes;
  std::unique_ptr<web::PageRatePrompt> rate;
  web::PageServices services;
  web::PageCapture capture;
  std::unique_ptr<web::WebAudio> audio;
  std::shared_ptr<rt::Library> lib;
  std::unique_ptr<app::Run> run;
  rt::Player* player = nullptr;
  // What the page did, for the driver's `state` and `answer`.
  struct Records : driver::PlatformRecords {
    explicit Records(WebApp& a) : a(a) {}
    WebApp& a;
    nlohmann::json sounds() override { return a.audio->audible(); }
    nlohmann::json dialog() override { return a.dialog.open(); }
    std::optional<bool> answer(const std::string& text) override {
      if (a.dialog.open().is_null()) return std::nullopt;
      return a.dialog.answerOpen(text);
    }
    nlohmann::json opened() override { return listOf(a.services.opened); }
    nlohmann::json shared() override { return listOf(a.services.shared); }
    nlohmann::json mail() override { return listOf(a.services.mail); }
    static nlohmann::json listOf(const nlohmann::json& j) { return j.is_null() ? nlohmann::json::array() : j; }
  } records{*this};
  driver::Host host{[this] { return run.get(); }, records};
  rt::Instant nextNoteCheck{};
  bool exitReported = false;
  bool firstFrame = false;

  platform::Backend backend() {
    platform::Backend b;
    b.runtime.audio = audio.get();
    b.runtime.log = &services;
    b.runtime.text = &painter;
    b.runtime.renderer = &painter;
    platform::Services& s = b.services;
    s.stores = &stores;
    s.dialog = &dialog;
    s.notifications = notes.get();
    s.share = &services;
    s.mail = &services;
    s.rate = rate.get();
    s.browser = &services;
    s.keepAwake = &services;
    s.capture = &capture;
    b.restarting = [this] {
      player = nullptr;
      dialog.answerOpen("");
      stores.closeAll();
    };
    return b;
  }

  void boot() {
    services.keepAwake(true);
    // A tab that was hidden does not replay the frames it missed.
    app::StartOptions o;
    o.maxCatchUp = std::chrono::milliseconds(250);
    run = std::make_unique<app::Run>(clock, backend(), lib, o);
    booted();
  }
  // After each boot, the first and each restart.
  void booted() {
    player = &run->player();
    painter.invalidate();
    exitReported = false;
  }
};

WebApp* g = nullptr;

// The loop runs the player this far ahead of the page's clock, a little more than the time
// between two animation frames: the sounds that a frame starts and stops are then handed to
// WebAudio before they are due, and start and stop on the sample.
constexpr rt::Micros kLead{24000};

// Each time the page hands the app control: the audio clock sampled once for the whole turn,
// the player brought up to now.
void enter() {
  g->audio->sync();
  g->player->advanceTo(g->clock.now());
}
std::string answerText;

// One answer line, as the headless driver writes it (text that is not UTF-8 with replacement
// characters).
std::string answerLine(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

extern "C" {

void dravilo_js_exit();

// Loads the pack whose scene is `scene` (its other files in `packDir` of the page's file
// system, its sounds under the address `soundBase`) and boots the app. 0 when it cannot start;
// the reason is on the console.
EMSCRIPTEN_KEEPALIVE int dravilo_start(const char* packDir, const char* soundBase) {
  try {
    auto a = std::make_unique<WebApp>();
    // The page has put the pack's first files in the file system: the scene is read as every
    // backend reads it.
    a->lib = app::loadLibrary(packDir);
    std::map<std::string, web::WebAudio::Sound> sounds;
    for (auto& [name, info] : a->lib->sounds) sounds[name] = {std::string(soundBase) + info.file, info.ms};
    a->audio = std::make_unique<web::WebAudio>(std::move(sounds), a->clock);
    WebApp* running = a.get();
    // Starts and stops are placed at the player's time (a start made in a tick at that tick's).
    a->audio->setTimeSource([running] { return running->player ? running->player->now() : running->clock.now(); });
    a->notes = std::make_unique<web::PageNotifications>(a->stores, a->clock);
    // The store page the rate button opens when the app names no id of its own, as on the desktop.
    a->rate = std::make_unique<web::PageRatePrompt>(a->stores, a->dialog, a->services, a->clock, "Dravilo_free");
    a->boot();
    g = a.release();
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravilo: %s\n", e.what());
    return 0;
  }
}

// Runs what is due up to now and paints when anything changed. Answers the ms until the
// next thing is due (the page sleeps until then, or until input), or -1 once the app exited.
EMSCRIPTEN_KEEPALIVE double dravilo_step() {
  if (!g || !g->player) return -1;
  auto& p = *g->player;
  g->audio->sync();
  const rt::Instant now = g->clock.now();
  p.advanceTo(now + kLead);
  if (now >= g->nextNoteCheck) {
    g->notes->deliverDue();
    g->nextNoteCheck = now + std::chrono::seconds(1);
  }
  if (p.exitRequested()) {
    if (!g->exitReported) {
      g->exitReported = true;
      g->audio->stopAll();
      g->services.keepAwake(false);
      dravilo_js_exit();
    }
    return -1;
  }
  if (g->painter.present(p.drawList(), p.library().stageW, p.library().stageH, p.stage().color))
    g->firstFrame = true;
  // With the first frame on screen, the shortest sounds are fetched behind it.
  if (g->firstFrame) g->audio->fetchAhead();
  double wait = rt::toMillis(p.nextDue() - kLead - g->clock.now());
  return wait < 0 ? 0 : wait > 1000 ? 1000 : wait;
}

// Pointer input in stage units: kind 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE void dravilo_pointer(int kind, int id, double x, double y, int touch) {
  if (!g || !g->player || g->player->exitRequested()) return;
  auto& p = *g->player;
  enter();
  if (kind == 0) p.pointerDown(x, y, id, touch != 0);
  if (kind == 1) p.pointerMove(x, y, id, touch != 0);
  if (kind == 2) p.pointerUp(x, y, id, touch != 0);
}

// The Back key (the browser's Back, Escape). 1 when its default action was not cancelled.
EMSCRIPTEN_KEEPALIVE int dravilo_back() {
  if (!g || !g->player || g->player->exitRequested()) return 0;
  enter();
  bool deflt = g->player->keyDown(rt::Key::Back);
  // Back left to its default action leaves the app, as on the desktop.
  if (deflt) g->player->requestExit();
  return deflt;
}

EMSCRIPTEN_KEEPALIVE void dravilo_text(const char* utf8, int backspace) {
  if (!g || !g->player) return;
  if (backspace)
    g->player->textBackspace();
  else
    g->player->textInput(utf8);
}

// The focused text entry while it shows: {"x", "y", "w", "h", "size", "text", "digits"} in
// stage units, as JSON text; "" when there is none (the page then hides its own input, which
// it keeps over the entry so that a phone's keyboard opens).
EMSCRIPTEN_KEEPALIVE const char* dravilo_entry() {
  answerText.clear();
  if (!g || !g->player || g->player->exitRequested()) return answerText.c_str();
  auto f = g->player->focus();
  if (!f || !f->editable || !f->visibleOnStage()) return answerText.c_str();
  rt::Rect r = f->boundsOnStage();
  answerText = answerLine({{"x", r.x},
                           {"y", r.y},
                           {"w", r.w},
                           {"h", r.h},
                           {"size", f->size * (f->boxW > 0 ? r.w / f->boxW : 1)},
                           {"text", f->text},
                           {"digits", f->restrict() == "0-9"}});
  return answerText.c_str();
}

// The page's input holds `text` now: it becomes the entry's text, as far as the entry takes it
// (its characters, its length). Answers the entry's text.
EMSCRIPTEN_KEEPALIVE const char* dravilo_entry_set(const char* text) {
  answerText.clear();
  if (!g || !g->player) return answerText.c_str();
  enter();
  auto f = g->player->focus();
  if (!f || !f->editable || !f->visibleOnStage()) return answerText.c_str();
  f->text.clear();
  f->insertText(text);
  answerText = f->text;
  return answerText.c_str();
}

// Enter in the page's input.
EMSCRIPTEN_KEEPALIVE void dravilo_entry_submit() {
  if (!g || !g->player || g->player->exitRequested()) return;
  enter();
  g->player->textSubmit();
}

EMSCRIPTEN_KEEPALIVE void dravilo_invalidate() {
  if (g) g->painter.invalidate();
}

EMSCRIPTEN_KEEPALIVE void dravilo_sound_data(const char* name, const uint8_t* data, int size) {
  if (g) g->audio->arrived(name, data, size > 0 ? static_cast<size_t>(size) : 0);
}

// The microphone could not be had: 1 the learner refused it, 0 there is none.
EMSCRIPTEN_KEEPALIVE void dravilo_capture_refused(int denied) {
  if (g) g->capture.refused(denied != 0);
}

// Another tab of the site wrote `key` of localStorage (a storage event; "": cleared).
EMSCRIPTEN_KEEPALIVE void dravilo_store_changed(const char* key) {
  if (g) g->stores.otherTabWrote(key ? key : "");
}

EMSCRIPTEN_KEEPALIVE int dravilo_dialog_answer(int id, const char* text) { return g && g->dialog.answer(id, text); }

// One line of the driver language; the answer as JSON text ("" for none; `pages` answers one
// object a line).
EMSCRIPTEN_KEEPALIVE const char* dravilo_command(const char* line) {
  if (!g) {
    answerText = R"({"error": "the app is not running"})";
    return answerText.c_str();
  }
  if (g->player) g->audio->sync();
  nlohmann::json a = g->host.command(line);
  // A restart made a new player.
  if (g->run && g->player != &g->run->player()) g->booted();
  answerText.clear();
  if (a.is_array()) {
    for (auto& x : a) answerText += (answerText.empty() ? "" : "\n") + answerLine(x);
  } else if (!a.is_null()) {
    answerText = answerLine(a);
  }
  return answerText.c_str();
}

// Bytes of decoded sound held (benchmarks).
EMSCRIPTEN_KEEPALIVE double dravilo_decoded_bytes() { return g ? static_cast<double>(g->audio->decodedBytes()) : 0; }

}  // extern "C"

// The page calls dravilo_start once the pack is in place; the runtime stays alive after main.
int main() { return 0; }
