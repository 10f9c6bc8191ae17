#include "driver/session.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

#include <unistd.h>

#include "content/pack.h"

namespace driver {

using nlohmann::json;

namespace {
double round2(double v) { return std::round(v * 100.0) / 100.0; }
}  // namespace

Session::Session(const Options& o) : opts_(o) {
  std::string dir = o.dataDir;
  if (dir.empty()) {
    // A fresh private folder of its own (0700, a name nobody can guess or plant beforehand).
    std::string tmpl = (std::filesystem::temp_directory_path() / "dravilo-headless-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a data folder in " + tmpl);
    dir = tmpl;
  }
  std::filesystem::create_directories(dir);
  stores_ = std::make_unique<platform::FileStoreProvider>(dir);
  library_ = app::loadLibrary(o.pack);
  std::map<std::string, int> lengths;
  for (auto& [name, info] : library_->sounds) lengths[name] = info.ms;
  audio_.setLengths(std::move(lengths));
  std::map<std::string, std::string> files;
  for (auto& [name, info] : library_->sounds) files[name] = (std::filesystem::path(o.pack) / info.file).string();
  audio_.setFiles(std::move(files));
  // The sounds and the microphone keep the player's time.
  auto now = [this] { return player_ ? player_->now() : clock_.now(); };
  audio_.setTimeSource(now);
  if (o.captureFile.empty())
    capture_ = std::make_unique<platform::FileCapture>(std::nullopt, now);
  else
    capture_ = std::make_unique<platform::FileCapture>(o.captureFile, now);
  // A fixed wall clock start keeps runs repeatable: 2026-01-01 09:00 UTC.
  clock_.setWallBase(1767258000000);
}

Session::~Session() {
  player_.reset();
  app_.reset();
}

void Session::boot() {
  // A new run: its own state, the classes linked with it.
  app_ = std::make_unique<app::App>(opts_.config);
  rt::Platform p;
  p.audio = &audio_;
  p.log = &services_;
  p.text = opts_.text;
  p.renderer = opts_.renderer;
  platform::Services s;
  s.stores = stores_.get();
  s.dialog = &dialog_;
  s.notifications = &notes_;
  s.share = &services_;
  s.mail = &services_;
  s.rate = &services_;
  s.browser = &services_;
  s.keepAwake = &services_;
  s.capture = capture_.get();
  for (const auto& w : opts_.without) {
    if (w == "dialog") s.dialog = nullptr;
    if (w == "notifications") s.notifications = nullptr;
    if (w == "share") s.share = nullptr;
    if (w == "mail") s.mail = nullptr;
    if (w == "rate") s.rate = nullptr;
    if (w == "capture") s.capture = nullptr;
  }
  app::StartOptions so;
  so.settings = opts_.settings;
  player_ = app::start(*app_, clock_, p, s, library_, so);
}

void Session::restart() {
  player_.reset();
  app_.reset();
  // A dialog of the old run goes with it; every other platform record carries on.
  if (dialog_.open()) dialog_.answer("");
  audio_.stopAll();
  // The stores as a new run opens them: from their files.
  stores_->closeAll();
  boot();
}

void Session::wait(double ms) {
  const rt::Instant target = clock_.now() + rt::toMicros(rt::Millis(ms));
  player_->advanceTo(target);
  clock_.set(target);
}

json Session::carryWait(double ms) {
  wait(ms);
  return nullptr;
}

json Session::carryDrag(double x1, double y1, double x2, double y2, double ms) {
  player_->pointerDown(x1, y1);
  for (int i = 1; i <= 10; ++i) {
    wait(ms / 10);
    if (exited()) return nullptr;
    player_->pointerMove(x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
  }
  player_->pointerUp(x2, y2);
  return nullptr;
}

std::optional<bool> Session::answer(const std::string& text) {
  if (!dialog_.open()) return std::nullopt;
  return dialog_.answer(text);
}

json Session::platformState() {
  json s = json::object();
  // What is audible now.
  json sounds = json::array();
  for (auto& p : audio_.audible()) sounds.push_back({{"name", p.name}, {"ms", round2(p.msPlayed)}});
  s["sounds"] = sounds;
  if (auto& d = dialog_.open())
    s["dialog"] = {{"title", d->title}, {"message", d->message}, {"buttons", d->buttons}};
  else
    s["dialog"] = nullptr;
  json notes = json::array();
  for (auto& n : notes_.pending())
    notes.push_back({{"id", n.id},
                     {"due", n.dueMs - (clock_.wallMs() - rt::sinceStartMs(clock_.now()))},
                     {"title", n.title},
                     {"message", n.message},
                     {"action", n.action}});
  s["notifications"] = notes;
  json opened = json::array();
  for (auto& o : services_.opened) opened.push_back({{"url", o.url}, {"target", o.target}});
  s["opened"] = opened;
  json shared = json::array();
  for (auto& o : services_.shared)
    shared.push_back({{"subject", o.subject}, {"message", o.message}, {"width", o.width}, {"height", o.height}});
  s["shared"] = shared;
  json mail = json::array();
  for (auto& m : services_.mails) mail.push_back({{"to", m.to}, {"subject", m.subject}});
  s["mail"] = mail;
  return s;
}

json Session::shot(const std::string& file) {
  if (file.empty()) return json{{"error", "shot needs a file name"}};
  if (!opts_.renderer) return json{{"error", "no renderer on this platform"}};
  auto img = player_->renderStage(static_cast<int>(library_->stageW), static_cast<int>(library_->stageH));
  if (!img || !opts_.renderer->writePng(*img, file)) return json{{"error", "cannot write " + file}};
  return json{{"shot", file}, {"width", img->width}, {"height", img->height}};
}

}  // namespace driver
