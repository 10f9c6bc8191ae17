#include "lessons/recorder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/capture_file.h"
#include "platform/services.h"
#include "runtime/clip.h"
#include "runtime/player.h"
#include "runtime/shape.h"
#include "runtime/sound.h"
#include "runtime/stage.h"
#include "runtime/text_field.h"
#include "shell/belmaro.h"

namespace lessons {

namespace {

using std::chrono::milliseconds;

// The control: a round button in the book's bottom bar, between the pause button and the page
// number (the pack leaves that room), clear of the page's items.
constexpr double kMicR = 42;
constexpr double kMicX = 315, kMicYFromBottom = 60;
constexpr int kHintMs = 2500;
constexpr int kMinMs = 150;       // a shorter hold is a slip of the finger, not a recording
constexpr int kBetweenMs = 400;   // silence between the model and the recording
constexpr int kBars = 56;

const rt::Color kMicIdle{255, 255, 255, 235}, kMicRecording{214, 48, 49, 255};
const rt::Color kInk{38, 70, 83, 255}, kModelBar{42, 157, 143, 255}, kLearnerBar{231, 111, 81, 255};

// What the model item sounds as: a packaged sound from `fromMs` for `ms`.
struct ModelSound {
  std::string name;
  double fromMs = 0, ms = 0;
};

std::optional<ModelSound> modelSound(const AppState::ModelItem& m) {
  if (!m.sound.empty()) {
    int len = rt::Sound(m.sound).lengthMs();
    if (len <= 0) return std::nullopt;
    return ModelSound{m.sound, 0, static_cast<double>(len)};
  }
  auto held = m.track.lock();
  auto* clip = dynamic_cast<rt::Clip*>(held.get());
  if (!clip || !clip->symbol() || clip->symbol()->stream.empty()) return std::nullopt;
  const rt::Symbol& sym = *clip->symbol();
  int from = sym.frameOf(m.label);
  if (from <= 0) return std::nullopt;
  // The segment runs from its label to the next segment-end (or final hold) frame, or to the
  // end of its speech where it ends well before.
  int to = sym.frames;
  for (auto& [f, step] : sym.actions)
    if (f > from && (step == "segmentEnd" || step == "finalHold" || step == "speechEnd")) {
      to = f;
      break;
    }
  const double fps = rt::Player::get().fps();
  return ModelSound{sym.stream, (from - 1) * 1000.0 / fps, std::max(1, to - from) * 1000.0 / fps};
}

std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, double r, rt::Color fill) {
  auto s = std::make_shared<rt::Shape>();
  s->type = r > 0 ? rt::Shape::Type::RoundRect : rt::Shape::Type::Rect;
  s->x = x;
  s->y = y;
  s->w = w;
  s->h = h;
  s->r = r;
  s->fill = fill;
  return s;
}

std::shared_ptr<rt::TextField> label(const std::string& name, const std::string& text, double x, double y, double w,
                                     double size, rt::Color color, rt::Align align) {
  auto t = std::make_shared<rt::TextField>();
  t->name = name;
  t->text = text;
  t->font = rt::FontRole::Hindi;
  t->size = size;
  t->color = color;
  t->align = align;
  t->x = x;
  t->y = y;
  t->boxW = w;
  t->boxH = size * 1.6;
  t->mouseEnabled = false;
  return t;
}

rt::Container* topOf(AppState& app) { return app.ROOT; }

void removeNamed(rt::Container* top, const std::string& name) {
  if (!top) return;
  while (auto* o = top->childByName(name)) top->removeChild(o);
}

// A short line in Hindi over the bottom of the stage, for a moment.
void showHint(AppState& app, const std::string& text) {
  rt::Container* top = topOf(app);
  if (!top) return;
  removeNamed(top, MIC_HINT_NAME);
  auto& stage = rt::Player::get().stage();
  const double w = 620, h = 96;
  auto note = std::make_shared<rt::Container>();
  note->name = MIC_HINT_NAME;
  note->mouseEnabled = false;
  note->x = (stage.stageW - w) / 2;
  note->y = stage.stageH - h - 2 * kMicR - 60;
  auto bg = rect(0, 0, w, h, 24, rt::Color{40, 40, 40, 230});
  bg->mouseEnabled = false;
  note->addChild(bg);
  note->addChild(label("txtHint", text, 0, (h - 36 * 1.6) / 2, w, 36, rt::Color{255, 255, 255, 255}, rt::Align::Center));
  top->addChild(note);
  std::weak_ptr<rt::DisplayObject> weak = note;
  rt::Player::get().scheduler().after(note, milliseconds(kHintMs), [weak] {
    if (auto n = weak.lock())
      if (auto* p = n->parent()) p->removeChild(n.get());
  });
}

// A waveform: one bar a bin, as tall as the bin's peak, over a pale band; `scaleMs` is the
// length that fills the whole width, so that two waveforms drawn with the same scale compare.
std::shared_ptr<rt::Container> waveform(const std::string& name, const std::vector<float>& peaks, double ms,
                                        double scaleMs, double w, double h, rt::Color bar) {
  auto box = std::make_shared<rt::Container>();
  box->name = name;
  box->addChild(rect(0, 0, w, h, 16, rt::Color{240, 244, 245, 255}));
  const double used = scaleMs > 0 ? w * std::clamp(ms / scaleMs, 0.0, 1.0) : 0;
  const int n = static_cast<int>(peaks.size());
  const double mid = h / 2, step = n > 0 ? (used - 16) / n : 0;
  // The line of silence, then the bars.
  box->addChild(rect(8, mid - 1, std::max(0.0, used - 16), 2, 0, bar));
  auto bars = std::make_shared<rt::Container>();
  bars->name = "bars";
  for (int i = 0; i < n; ++i) {
    double bh = std::max(2.0, (h - 24) * std::sqrt(std::clamp(peaks[static_cast<size_t>(i)], 0.0f, 1.0f)));
    bars->addChild(rect(8 + i * step + step * 0.15, mid - bh / 2, std::max(1.0, step * 0.7), bh, 0, bar));
  }
  box->addChild(bars);
  return box;
}

}  // namespace

// The microphone control. It lives on the main timeline and shows while the page controller
// that offered it is on the stage.
class MicControl : public rt::Container {
 public:
  explicit MicControl(AppState& app) : app_(app) {
    name = MIC_NAME;
    auto& stage = rt::Player::get().stage();
    x = kMicX;
    y = stage.stageH - kMicYFromBottom;
    auto face = std::make_shared<rt::Shape>();
    face->name = "face";
    face->type = rt::Shape::Type::Circle;
    face->r = kMicR;
    face->fill = kMicIdle;
    face->stroke = kInk;
    face->strokeWidth = 4;
    face_ = face.get();
    addChild(face);
    // The microphone: a capsule, its cradle and stand.
    auto glyph = std::make_shared<rt::Container>();
    glyph->name = "glyph";
    glyph->mouseEnabled = false;
    glyph->addChild(rect(-12, -30, 24, 40, 12, kInk));
    glyph->addChild(rect(-21, -2, 4, 16, 2, kInk));
    glyph->addChild(rect(17, -2, 4, 16, 2, kInk));
    glyph->addChild(rect(-21, 12, 42, 4, 2, kInk));
    glyph->addChild(rect(-2, 14, 4, 12, 0, kInk));
    glyph->addChild(rect(-12, 25, 24, 4, 2, kInk));
    addChild(glyph);

    on(rt::ev::POINTER_DOWN, "micPress", [this](rt::Event& e) {
      e.stopPropagation();
      press();
    });
    on(rt::ev::ENTER_FRAME, "micFollowPage", [this](rt::Event&) { followOwner(); });
  }

  void offeredBy(rt::DisplayObject& owner) {
    owner_ = owner.self();
    visible = true;
  }

 private:
  void followOwner() {
    auto o = owner_.lock();
    bool shown = o && o->onStage() && app_.ROOT && app_.ROOT->bookShown();
    if (shown == visible) return;
    visible = shown;
    if (!shown) {
      if (holding_) stopCapture();
      closePanel();
    }
  }

  void press() {
    if (holding_) return;
    const AppState::ModelItem* model = app_.currentModel();
    if (!model) {
      showHint(app_, MIC_HINT_NO_ITEM);
      return;
    }
    auto* capture = app_.services.capture;
    closePanel();
    app_.stopAllSound();
    if (!capture) {
      showHint(app_, MIC_NO_DEVICE);
      return;
    }
    holding_ = true;
    refused_ = false;
    itemKey_ = model->key;
    face_->fill = kMicRecording;
    // The release may come anywhere on the stage (the finger slid off the control).
    rt::Player::get().stage().on(rt::ev::POINTER_UP, "micRelease", [this](rt::Event&) { release(); }, self());
    std::weak_ptr<rt::DisplayObject> weak = self();
    capture->start([this, weak](platform::CaptureRefusal why) {
      if (weak.expired()) return;
      refused_ = true;
      showHint(app_, why == platform::CaptureRefusal::Denied ? MIC_DENIED : MIC_NO_DEVICE);
      if (auto* log = rt::Player::get().platform().log)
        log->debug(why == platform::CaptureRefusal::Denied ? "microphone refused" : "no microphone");
    });
  }

  platform::Pcm stopCapture() {
    holding_ = false;
    face_->fill = kMicIdle;
    rt::Player::get().stage().off(rt::ev::POINTER_UP, "micRelease");
    auto* capture = app_.services.capture;
    return capture ? capture->stop(Recordings::kMaxMs) : platform::Pcm{};
  }

  void release() {
    if (!holding_) return;
    platform::Pcm pcm = stopCapture();
    if (refused_) return;
    const AppState::ModelItem* model = app_.currentModel();
    if (!model || model->key != itemKey_) return;  // the page changed meanwhile
    if (pcm.ms() < kMinMs) {
      showHint(app_, MIC_HINT_TOO_SHORT);
      return;
    }
    app_.recordings.put(itemKey_, std::move(pcm));
    compare(*model);
  }

  // Plays the model, then the recording, and shows both.
  void compare(const AppState::ModelItem& model) {
    const platform::Pcm* rec = app_.recordings.find(model.key);
    auto& player = rt::Player::get();
    auto* audio = player.platform().audio;
    auto ms = modelSound(model);
    if (!rec || !audio) return;
    audio->setPcm(RECORDING_SOUND, rec->samples, rec->rate);
    openPanel(ms, *rec);
    auto panel = panel_.lock();
    if (!panel) return;
    // The model sounds at the learner's speed, so it lasts its length over the speed; the
    // recording plays as it was made.
    const double modelMs = ms ? ms->ms / player.speechSpeed() : 0;
    if (ms) {
      modelChannel_ = rt::Sound(ms->name).play(ms->fromMs);
      // A segment stops at its end frame, as the track would hold there.
      if (model.sound.empty())
        player.scheduler().after(panel, milliseconds(static_cast<int64_t>(std::llround(modelMs))), [this] {
          if (modelChannel_) modelChannel_->stop();
        });
    }
    player.scheduler().after(panel, milliseconds(static_cast<int64_t>(std::llround(modelMs)) + (ms ? kBetweenMs : 0)),
                             [this] { learnerChannel_ = rt::Sound(RECORDING_SOUND).play(); });
  }

  void openPanel(const std::optional<ModelSound>& ms, const platform::Pcm& rec) {
    rt::Container* top = topOf(app_);
    if (!top) return;
    closePanel();
    auto& stage = rt::Player::get().stage();
    auto panel = std::make_shared<rt::Container>();
    panel->name = MIC_PANEL_NAME;
    // Everything outside the card dims, and a tap there (on the panel itself: a shape is hit
    // on behalf of its container) closes the panel.
    auto shade = rect(0, 0, stage.stageW, stage.stageH, 0, rt::Color{0, 0, 0, 110});
    shade->name = "shade";
    std::weak_ptr<rt::DisplayObject> me = self();
    panel->on(rt::ev::TAP, "closeRecordPanel", [this, me](rt::Event&) {
      if (!me.expired()) closePanel();
    });
    panel->addChild(shade);

    const double cw = 670, rowH = 150, labelH = 58, pad = 32;
    const double ch = pad + 2 * (labelH + rowH) + 28 + pad;
    auto card = std::make_shared<rt::Container>();
    card->name = "card";
    card->x = (stage.stageW - cw) / 2;
    card->y = stage.stageH - ch - 2 * kMicR - 64;
    card->addChild(rect(0, 0, cw, ch, 28, rt::Color{255, 255, 255, 250}));
    // The card itself keeps its taps.
    card->on(rt::ev::TAP, "keepRecordPanel", [](rt::Event& e) { e.stopPropagation(); });

    const double modelMs = ms ? ms->ms : 0, learnerMs = rec.ms();
    const double scaleMs = std::max(modelMs, learnerMs);
    std::vector<float> modelPeaks;
    if (ms) {
      if (auto* audio = rt::Player::get().platform().audio)
        modelPeaks = audio->peaks(ms->name, ms->fromMs, ms->fromMs + ms->ms, kBars);
      // Where the samples are not known here, the model shows as its length alone.
    }
    const int learnerBars = scaleMs > 0 ? std::max(1, static_cast<int>(std::lround(kBars * learnerMs / scaleMs))) : kBars;
    const int modelBars = modelPeaks.empty() ? 0 : static_cast<int>(modelPeaks.size());
    if (modelBars && scaleMs > 0) {
      // Same scale as the learner's: bins over the model's share of the width.
      int want = std::max(1, static_cast<int>(std::lround(kBars * modelMs / scaleMs)));
      if (auto* audio = rt::Player::get().platform().audio)
        modelPeaks = audio->peaks(ms->name, ms->fromMs, ms->fromMs + ms->ms, want);
    }
    const double ww = cw - 2 * pad;
    double yy = pad;
    card->addChild(label("txtModel", MIC_LABEL_MODEL, pad, yy, ww, 34, kInk, rt::Align::Left));
    yy += labelH;
    auto mw = waveform("waveModel", modelPeaks, modelMs, scaleMs, ww, rowH, kModelBar);
    mw->x = pad;
    mw->y = yy;
    card->addChild(mw);
    yy += rowH + 28;
    card->addChild(label("txtLearner", MIC_LABEL_LEARNER, pad, yy, ww, 34, kInk, rt::Align::Left));
    yy += labelH;
    auto lw = waveform("waveLearner", platform::peaksOf(rec.samples.data(), rec.samples.size(), rec.rate, 0, learnerMs, learnerBars),
                       learnerMs, scaleMs, ww, rowH, kLearnerBar);
    lw->x = pad;
    lw->y = yy;
    card->addChild(lw);
    panel->addChild(card);
    top->addChild(panel);
    panel_ = panel;
    app_.backClosesPanel = [this, me]() {
      if (me.expired() || panel_.expired()) return false;
      closePanel();
      return true;
    };
  }

  void closePanel() {
    if (modelChannel_) modelChannel_->stop();
    if (learnerChannel_) learnerChannel_->stop();
    modelChannel_.reset();
    learnerChannel_.reset();
    if (auto p = panel_.lock())
      if (auto* parent = p->parent()) parent->removeChild(p.get());
    panel_.reset();
  }

 public:
  ~MicControl() override {
    if (app_.backClosesPanel) app_.backClosesPanel = nullptr;
  }

 private:
  AppState& app_;
  std::weak_ptr<rt::DisplayObject> owner_;
  std::weak_ptr<rt::DisplayObject> panel_;
  rt::Shape* face_ = nullptr;
  bool holding_ = false, refused_ = false;
  std::string itemKey_;
  std::optional<rt::SoundChannel> modelChannel_, learnerChannel_;
};

void offerMicrophone(AppState& app, rt::DisplayObject& owner) {
  Belmaro* root = app.ROOT;
  if (!root) return;
  auto* mic = dynamic_cast<MicControl*>(root->childByName(MIC_NAME));
  if (!mic) {
    auto made = std::make_shared<MicControl>(app);
    mic = made.get();
    root->addChild(made);
  }
  mic->offeredBy(owner);
}

int recordingMsOfModel(const AppState& app) {
  const AppState::ModelItem* m = app.currentModel();
  if (!m) return -1;
  const platform::Pcm* p = app.recordings.find(m->key);
  return p ? p->ms() : -1;
}

}  // namespace lessons
