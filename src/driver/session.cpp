/*
 * Runs the app headless on a virtual clock. The constructor prepares what outlasts a single run:
 * data folder, stores, library, sound tables and microphone. boot then builds the run on the
 * backend made of these parts, and must come before wait. Time moves only through wait, which the
 * host's commands reach by way of advance; the Records methods turn what the services have
 * gathered into JSON.
 */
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

Session::Session(const Options& o) : opts_(o), host_([this] { return run_.get(); }, records_) {
  std::string dir = o.dataDir;
  if (dir.empty()) {
    // A fresh private folder of its own (0700, a name nobody can guess or plant beforehand).
    // Nobody can come back to it: it goes with the session.
    std::string tmpl = (std::filesystem::temp_directory_path() / "dravilo-headless-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a data folder in " + tmpl);
    dir = tmpl;
    // Set only for the folder made here, so the destructor never deletes one the caller named.
    ownDir_ = dir;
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
  auto now = [this] { return run_ ? run_->player().now() : clock_.now(); };
  // While wait is advancing the player, clock_ still stands at the old time, so sounds must follow
  // the player. Before boot there is no player and clock_ serves.
  audio_.setTimeSource(now);
  if (o.captureFile.empty())
    capture_ = std::make_unique<platform::FileCapture>(std::nullopt, now);
  else
    capture_ = std::make_unique<platform::FileCapture>(o.captureFile, now);
  // A fixed wall clock start keeps runs repeatable: 2026-01-01 09:00 UTC.
  clock_.setWallBase(1767258000000);
  host_.advance = [this](double ms) { wait(ms); };
}

// The run goes first because it uses the services and the stores in the folder. The error_code
// form of remove_all reports a failed removal without throwing, which a destructor must not do.
Session::~Session() {
  run_.reset();
  if (!ownDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(ownDir_, ec);
  }
}

// Hands out plain pointers to the session's own members, so the session must outlive the run. A
// service named in `without` becomes null; an unknown name has no effect.
platform::Backend Session::backend() {
  platform::Backend b;
  b.runtime.audio = &audio_;
  b.runtime.log = &services_;
  b.runtime.text = opts_.text;
  b.runtime.renderer = opts_.renderer;
  platform::Services& s = b.services;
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
  // A dialog of the old run goes with it; the stores as a new run opens them, from their files.
  b.restarting = [this] {
    if (dialog_.open()) dialog_.answer("");
    stores_->closeAll();
  };
  return b;
}

void Session::boot() {
  app::StartOptions so;
  so.settings = opts_.settings;
  so.config = opts_.config;
  run_ = std::make_unique<app::Run>(clock_, backend(), library_, so);
}

// The player works through everything up to the target before the clock is set to it: from 1000
// ms, a wait of 250 takes both to 1250.
void Session::wait(double ms) {
  const rt::Instant target = clock_.now() + rt::toMicros(rt::Millis(ms));
  run_->player().advanceTo(target);
  clock_.set(target);
}

// Tells "no dialog" (no value) apart from "no such button" (false).
std::optional<bool> Session::Records::answer(const std::string& text) {
  if (!s_.dialog_.open()) return std::nullopt;
  return s_.dialog_.answer(text);
}

json Session::Records::sounds() {
  json sounds = json::array();
  for (auto& p : s_.audio_.audible()) sounds.push_back({{"name", p.name}, {"ms", round2(p.msPlayed)}});
  return sounds;
}

json Session::Records::dialog() {
  if (auto& d = s_.dialog_.open()) return {{"title", d->title}, {"message", d->message}, {"buttons", d->buttons}};
  return nullptr;
}

json Session::Records::opened() {
  json opened = json::array();
  for (auto& o : s_.services_.opened) opened.push_back({{"url", o.url}, {"target", o.target}});
  return opened;
}

json Session::Records::shared() {
  json shared = json::array();
  for (auto& o : s_.services_.shared)
    shared.push_back({{"subject", o.subject}, {"message", o.message}, {"width", o.width}, {"height", o.height}});
  return shared;
}

json Session::Records::mail() {
  json mail = json::array();
  for (auto& m : s_.services_.mails) mail.push_back({{"to", m.to}, {"subject", m.subject}});
  return mail;
}

}  // namespace driver
