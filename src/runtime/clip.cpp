#include "runtime/clip.h"

#include <algorithm>
#include <cmath>

#include "runtime/bitmap.h"
#include "runtime/player.h"
#include "runtime/stage.h"
#include "runtime/shape.h"
#include "runtime/text_field.h"

namespace rt {

namespace {
// A stream's playhead is due at anchor + n frames; ticks may land a microsecond early.
constexpr Micros kStreamTolerance{1000};
// Symbols nested deeper than this are not made: a symbol that places itself would recurse
// for ever.
constexpr int kMaxNesting = 64;
}  // namespace

Clip::Clip(std::shared_ptr<const Symbol> symbol) : symbol_(std::move(symbol)) {
  if (symbol_) {
    symbolName = symbol_->name;
    prepareStream();
    settle(1, &initialChildren_);
  }
}

Clip::~Clip() {
  if (streamChannel_ && streamAudio_) streamAudio_->stop(*streamChannel_);
  if (clockFollowing_ && streamPlayer_) streamPlayer_->noteStream(this, false);
}

Player* Clip::player() const {
  if (Stage* s = stage()) return s->player();
  return symbol_ && symbol_->library ? symbol_->library->player() : nullptr;
}

std::string Clip::currentLabel() const { return symbol_ ? symbol_->labelAtOrBefore(frame_) : ""; }

void Clip::prepareStream() const {
  if (!symbol_ || symbol_->stream.empty()) return;
  if (Player* pl = player())
    if (auto* a = pl->platform().audio) a->prepare(symbol_->stream);
}

bool Clip::streamSounding() const { return streamChannel_ && streamAudio_ && streamAudio_->isPlaying(*streamChannel_); }

void Clip::play() {
  if (playing_ && (clockFollowing_ || !hasStream())) return;
  playing_ = true;
  notePace();
  silenced_ = false;
  if (hasStream() && onStage()) startStream();
}

void Clip::stop() {
  playing_ = false;
  stopStream();
}

void Clip::gotoAndStop(int frame) { gotoFrame(frame, false); }
void Clip::gotoAndPlay(int frame) { gotoFrame(frame, true); }
void Clip::gotoAndStop(const std::string& label) {
  if (int f = frameOfLabel(label)) gotoFrame(f, false);
}
void Clip::gotoAndPlay(const std::string& label) {
  if (int f = frameOfLabel(label)) gotoFrame(f, true);
}

void Clip::gotoFrame(int frame, bool play) {
  if (frame < 1 || frame > totalFrames()) return;
  if (frame == frame_) {
    if (play) {
      this->play();
    } else {
      stop();
    }
    return;
  }
  std::vector<std::weak_ptr<DisplayObject>> created;
  settle(frame, &created);
  ++serial_;
  playing_ = play;
  if (play) notePace();
  if (play) {
    silenced_ = false;
    if (hasStream() && onStage()) startStream();
  } else {
    stopStream();
  }
  uint64_t mine = serial_;
  runScript();
  (void)mine;
  for (auto& w : created) {
    auto c = w.lock();
    if (!c || c->parent() != this) continue;
    if (auto* cl = dynamic_cast<Clip*>(c.get())) cl->runInitialScripts();
  }
}

void Clip::runInitialScripts() {
  if (initialRun_) return;
  initialRun_ = true;
  uint64_t s = serial_;
  if (frame_ == 1) runScript();
  (void)s;
  auto kids = std::move(initialChildren_);
  initialChildren_.clear();
  for (auto& w : kids) {
    auto c = w.lock();
    if (!c || c->parent() != this) continue;
    if (auto* cl = dynamic_cast<Clip*>(c.get())) cl->runInitialScripts();
  }
}

void Clip::runScript() {
  auto it = scripts_.find(frame_);
  if (it != scripts_.end()) {
    auto fn = it->second;  // the script may replace itself
    fn();
    return;
  }
  if (symbol_) {
    auto a = symbol_->actions.find(frame_);
    if (a != symbol_->actions.end()) frameAction(a->second);
  }
}

void Clip::frameAction(const std::string& name) {
  if (name == "stop")
    stop();
  else if (name == "play")
    play();
}

std::shared_ptr<DisplayObject> Clip::makeChild(int index) {
  const Placement& p = symbol_->placements[static_cast<size_t>(index)];
  std::shared_ptr<DisplayObject> o;
  switch (p.type) {
    case Placement::Type::Symbol: {
      // Children come from the library this clip's symbol belongs to.
      Player* pl = player();
      Log* log = pl ? pl->platform().log : nullptr;
      const Library* lib = symbol_->library;
      // (the library is making this clip: one more is its child)
      if (lib && lib->making() > kMaxNesting) {
        if (log) log->debug("symbols nested too deep at " + p.symbol);
        return nullptr;
      }
      if (lib) o = lib->create(p.symbol);
      if (!o) {
        if (log) log->debug("missing symbol " + p.symbol + " in " + symbol_->name);
        return nullptr;
      }
      break;
    }
    case Placement::Type::Shape: {
      auto s = std::make_shared<Shape>();
      s->type = p.shape.type == "circle" ? Shape::Type::Circle
                : p.shape.type == "roundrect" ? Shape::Type::RoundRect
                                              : Shape::Type::Rect;
      s->w = p.shape.w;
      s->h = p.shape.h;
      s->r = p.shape.r;
      s->fill = p.shape.fill;
      s->stroke = p.shape.stroke;
      s->strokeWidth = p.shape.strokeWidth;
      o = s;
      break;
    }
    case Placement::Type::Text: {
      auto t = std::make_shared<TextField>();
      t->text = p.text.text;
      t->font = p.text.font;
      t->size = p.text.size;
      t->color = p.text.color;
      t->align = p.text.align;
      t->bold = p.text.bold;
      t->boxW = p.text.w;
      t->boxH = p.text.h;
      t->editable = p.text.editable;
      t->maxChars = p.text.maxChars;
      t->setRestrict(p.text.restrict);
      o = t;
      break;
    }
    case Placement::Type::Bitmap: {
      auto b = std::make_shared<Bitmap>();
      b->file = p.bitmap.file;
      b->w = p.bitmap.w;
      b->h = p.bitmap.h;
      o = b;
      break;
    }
  }
  o->name = p.name;
  o->x = p.x;
  o->y = p.y;
  o->scaleX = p.sx;
  o->scaleY = p.sy;
  o->alpha = p.alpha;
  o->visible = p.visible;
  o->mouseEnabled = p.mouse;
  o->placement_ = index;
  return o;
}

void Clip::settle(int frame, std::vector<std::weak_ptr<DisplayObject>>* created) {
  const auto& ps = symbol_->placements;
  const int from = frame_;
  std::vector<const DisplayObject*> fresh;
  // Children whose placement ends go first.
  for (auto& c : std::vector<std::shared_ptr<DisplayObject>>(children_)) {
    if (c->placement_ < 0 || c->parent_ != this) continue;
    if (!ps[static_cast<size_t>(c->placement_)].spans(frame)) removeChild(c.get());
  }
  frame_ = frame;
  // Then the ones that begin, each at its place among the timeline's children: timeline children
  // stand in placement order, so one forward scan finds every insertion point.
  std::vector<bool> present(ps.size(), false);
  for (auto& c : children_)
    if (c->placement_ >= 0) present[static_cast<size_t>(c->placement_)] = true;
  size_t at = 0, scan = 0;
  for (size_t i = 0; i < ps.size(); ++i) {
    while (scan < children_.size()) {
      int pi = children_[scan]->placement_;
      if (pi >= static_cast<int>(i)) break;
      if (pi >= 0) at = scan + 1;
      ++scan;
    }
    if (present[i] || !ps[i].spans(frame)) continue;
    auto o = makeChild(static_cast<int>(i));
    if (!o) continue;
    o->placedFrame_ = frame;
    addChildAt(o, at);
    ++at;
    ++scan;
    fresh.push_back(o.get());
    if (created) created->push_back(o);
  }
  // Masks name sibling instances.
  for (auto& c : children_) {
    if (c->placement_ < 0) continue;
    const auto& m = ps[static_cast<size_t>(c->placement_)].mask;
    if (!m.empty())
      if (auto* mo = childByName(m)) c->mask = mo->shared_from_this();
  }
  applyKeys(from, frame, fresh);
}

// Keys set a placed child's properties as the playhead enters their frame. A move from `from`
// to `to` sets each property that a key on the frame entered, or on any frame the move passes
// over (forwards or back), sets, to the timeline's value at `to`; other properties keep what
// the child has, so a change made by code stays until the timeline changes that property.
// A fresh child takes the timeline's values at `to` whole.
void Clip::applyKeys(int from, int to, const std::vector<const DisplayObject*>& fresh) {
  const auto& ps = symbol_->placements;
  const int lo = std::min(from, to), hi = std::max(from, to);
  for (auto& c : children_) {
    if (c->placement_ < 0) continue;
    const auto& p = ps[static_cast<size_t>(c->placement_)];
    if (p.keys.empty()) continue;
    const bool whole = std::find(fresh.begin(), fresh.end(), c.get()) != fresh.end();
    // The timeline's values at `to`: the placement's own, then every key up to there.
    double x = p.x, y = p.y, sx = p.sx, sy = p.sy, a = p.alpha;
    bool v = p.visible;
    bool setX = whole, setY = whole, setSx = whole, setSy = whole, setA = whole, setV = whole;
    for (auto& k : p.keys) {
      if (k.frame <= to) {
        if (k.x) x = *k.x;
        if (k.y) y = *k.y;
        if (k.sx) sx = *k.sx;
        if (k.sy) sy = *k.sy;
        if (k.alpha) a = *k.alpha;
        if (k.visible) v = *k.visible;
      }
      if (k.frame == to || (k.frame > lo && k.frame <= hi)) {
        setX |= k.x.has_value();
        setY |= k.y.has_value();
        setSx |= k.sx.has_value();
        setSy |= k.sy.has_value();
        setA |= k.alpha.has_value();
        setV |= k.visible.has_value();
      }
    }
    if (setX) c->x = x;
    if (setY) c->y = y;
    if (setSx) c->scaleX = sx;
    if (setSy) c->scaleY = sy;
    if (setA) c->alpha = a;
    if (setV) c->visible = v;
  }
}

void Clip::startStream() {
  Player* player = this->player();
  if (!player) return;
  auto& pl = *player;
  if (streamChannel_ && streamAudio_) streamAudio_->stop(*streamChannel_);
  streamChannel_.reset();
  // A start that has to decode or slow its sound first takes time on the clock: the sound
  // begins that much after the tick, and the playhead follows it from there, not from the tick.
  Micros startTook{0};
  streamAudio_ = pl.platform().audio;
  if (auto* a = streamAudio_) {
    double offsetMs = (frame_ - 1) * 1000.0 / pl.fps();
    const Instant before = pl.clockNow();
    streamChannel_ = a->play(symbol_->stream, offsetMs, true);
    startTook = std::max(Micros::zero(), pl.clockNow() - before);
  }
  streamAnchor_ = pl.now() + startTook;
  streamChannelStart_ = streamAnchor_;
  streamFramesShown_ = 0;
  if (!clockFollowing_) pl.noteStream(this, true);
  streamPlayer_ = &pl;
  clockFollowing_ = true;
}

void Clip::stopStream() {
  if (streamChannel_ && streamAudio_) streamAudio_->stop(*streamChannel_);
  streamChannel_.reset();
  if (clockFollowing_ && streamPlayer_) streamPlayer_->noteStream(this, false);
  clockFollowing_ = false;
}

void Clip::silence() {
  // The platform stopped every sound already; the playhead goes on at the frame rate.
  streamChannel_.reset();
  if (clockFollowing_ && streamPlayer_) streamPlayer_->noteStream(this, false);
  clockFollowing_ = false;
  silenced_ = true;
}

void Clip::notePace() {
  // A clip paced by speech keeps the speed the speech beside it started with.
  if (pacedBySpeech) {
    Player* pl = player();
    paceSpeed_ = pl ? pl->speechSpeed() : 1.0;
  }
}

void Clip::speedChanged() {
  if (clockFollowing_ && onStage()) startStream();
}

void Clip::stageChanged(bool onStage) {
  if (!onStage) stopStream();
}

int Clip::streamFramesDue(Instant now) const {
  if (!clockFollowing_ || !streamPlayer_) return 1;
  const Player& pl = *streamPlayer_;
  Micros elapsed = now - streamAnchor_;
  // Where the backend knows how far the stream has played on the device's clock, that is the
  // stream's time.
  if (streamChannel_ && streamAudio_)
    if (auto played = streamAudio_->played(*streamChannel_, now)) elapsed = (streamChannelStart_ - streamAnchor_) + *played;
  const int64_t elapsedUs = (elapsed + kStreamTolerance).count();
  // At speech speed s the stream's frames last 1 / s as long as the frame rate says.
  const double speed = pl.speechSpeed();
  const int64_t n = elapsedUs <= 0 ? 0
                    : speed == 1 ? elapsedUs * pl.fps() / 1000000
                                 : static_cast<int64_t>(std::floor(static_cast<double>(elapsedUs) * pl.fps() * speed / 1e6));
  return static_cast<int>(n - streamFramesShown_);
}

std::optional<Clip::Entered> Clip::advanceForTick() {
  if (!playing_ || totalFrames() <= 1) return std::nullopt;
  if (hasStream() && !clockFollowing_ && !silenced_ && onStage()) {
    // A playing clip whose stream has not started yet starts it here, at the frame shown.
    startStream();
    return std::nullopt;
  }
  if (clockFollowing_ && streamPlayer_ && streamFramesDue(streamPlayer_->now()) <= 0) return std::nullopt;
  if (pacedBySpeech && !clockFollowing_ && paceSpeed_ != 1) {
    pace_ += paceSpeed_;
    if (pace_ < 1 - 1e-9) return std::nullopt;
    pace_ -= 1;
  }
  int next = frame_ >= totalFrames() ? 1 : frame_ + 1;
  Entered e;
  settle(next, &e.created);
  ++serial_;
  if (clockFollowing_) {
    ++streamFramesShown_;
    if (next == 1) {
      // The timeline wrapped: its stream starts again from the beginning.
      if (auto* a = streamAudio_) {
        if (streamChannel_) a->stop(*streamChannel_);
        streamChannel_ = a->play(symbol_->stream, 0, true);
        streamChannelStart_ = streamPlayer_->now();
      }
    }
  }
  e.clip = std::static_pointer_cast<Clip>(shared_from_this());
  e.serial = serial_;
  return e;
}

void Clip::runEntered(const Entered& e) {
  auto c = e.clip.lock();
  if (!c || c->serial_ != e.serial) return;
  c->runScript();
  for (auto& w : e.created) {
    auto ch = w.lock();
    if (!ch || ch->parent() != c.get()) continue;
    if (auto* cl = dynamic_cast<Clip*>(ch.get())) cl->runInitialScripts();
  }
}

Button::Button(std::shared_ptr<const Symbol> symbol) : Clip(std::move(symbol)) {
  mouseChildren = false;
  stop();
}

}  // namespace rt
