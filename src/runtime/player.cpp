/*
 * Runs one library's stage against a clock. advanceTo walks logical time forward, stopping at each
 * frame tick and each scheduled call; tick does the work of one frame in a fixed order. Pointer,
 * key and text input becomes events on the object hit, the key listeners or the focused field.
 * When objects leave the stage, subtreeLeftStage drops the timers, tweens, listeners and focus
 * that belong to them.
 */
#include "runtime/player.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "runtime/bitmap.h"
#include "runtime/shape.h"

namespace rt {

Player::Player(Clock& clock, Platform platform, std::shared_ptr<Library> library)
    : clock_(clock), platform_(platform), library_(std::move(library)) {
  // Checked before setPlayer, so a refused second Player leaves the first one's link in place.
  if (library_->player()) throw std::logic_error("one Player at a time runs a library");
  library_->setPlayer(this);
  stage_ = std::make_shared<Stage>(library_->stageW, library_->stageH, this);
  stage_->color = library_->stageColor;
  now_ = clock_.now();
  tickBase_ = now_;
  scheduler_.setNow(now_);
  tweens_.setStart(now_);
}

Player::~Player() {
  // The children go while the stage and the library link still exist; the library is released for
  // another Player last.
  stage_->removeAllChildren();
  root_.reset();
  stage_.reset();
  library_->setPlayer(nullptr);
}

void Player::boot(std::shared_ptr<DisplayObject> root) {
  if (!root) root = library_->create(library_->root);
  if (!root) throw std::runtime_error("the pack has no root symbol '" + library_->root + "'");
  root_ = root;
  // The root joins the stage before its initial scripts run, so they find it in place. A root that
  // is not a Clip has none to run.
  stage_->addChild(root);
  if (auto* c = dynamic_cast<Clip*>(root.get())) c->runInitialScripts();
}

void Player::advanceTo(Instant until) {
  // A maxCatchUp_ of zero turns skipping off. Otherwise, at 24 fps and 10 s after tickBase_,
  // ticks_ becomes 240 - 1 = 239, and the loop below runs just tick 240.
  if (maxCatchUp_ > Micros::zero() && tickTime(ticks_ + 1) < until - maxCatchUp_) {
    // Far behind (the device slept): forget the missed frames instead of replaying them, but
    // run the last one due, so that the stage (and every sounding stream) catches up to `until`.
    ticks_ = static_cast<uint64_t>((until - tickBase_).count() * fps() / 1000000) - 1;
  }
  for (;;) {
    Instant nextTick = tickTime(ticks_ + 1);
    auto due = scheduler_.nextDue();
    // On a tie the tick wins, and tick itself runs the calls due at that moment in their place
    // after the frame scripts.
    Instant t = due ? std::min(nextTick, *due) : nextTick;
    if (t > until) break;
    // A call that was already due must not move time backwards.
    now_ = std::max(now_, t);
    scheduler_.setNow(now_);
    if (t == nextTick) {
      ++ticks_;
      tick();
    } else {
      scheduler_.runDue(now_);
    }
    // An exit requested by a script or timer stops further ticks, though time still moves on to
    // `until` below.
    if (exitRequested_) break;
  }
  now_ = std::max(now_, until);
  scheduler_.setNow(now_);
}

Instant Player::nextDue() const {
  Instant t = tickTime(ticks_ + 1);
  if (auto d = scheduler_.nextDue()) t = std::min(t, *d);
  return t;
}

// Lists parents before children, the order tick relies on for scripts. The pointers are weak
// because advancing one clip can destroy another.
void Player::collectClips(DisplayObject* o, std::vector<std::weak_ptr<Clip>>& out) const {
  auto* c = dynamic_cast<Container*>(o);
  if (!c) return;
  if (auto* cl = dynamic_cast<Clip*>(o)) out.push_back(std::static_pointer_cast<Clip>(cl->shared_from_this()));
  for (auto& ch : c->children()) collectClips(ch.get(), out);
}

namespace {
void collectListeners(DisplayObject* o, const std::string& type, std::vector<std::shared_ptr<DisplayObject>>& out) {
  if (o->hasAny(type)) out.push_back(o->shared_from_this());
  if (auto* c = dynamic_cast<Container*>(o))
    for (auto& ch : c->children()) collectListeners(ch.get(), type, out);
}
}  // namespace

// The hearers are collected first, as listeners may change the tree; one that has left the stage
// meanwhile is skipped. Each gets a fresh Event, so a stopped one doesn't affect the next.
void Player::broadcastEnterFrame() {
  std::vector<std::shared_ptr<DisplayObject>> hearers;
  collectListeners(stage_.get(), ev::ENTER_FRAME, hearers);
  for (auto& o : hearers) {
    if (!o->onStage()) continue;
    Event e(ev::ENTER_FRAME);
    o->dispatch(e);
  }
}

void Player::tick() {
  // 1. Playheads move on, children settle.
  std::vector<std::weak_ptr<Clip>> clips;
  collectClips(stage_.get(), clips);
  std::vector<Clip::Entered> entered;
  for (auto& w : clips) {
    auto c = w.lock();
    if (!c || !c->onStage()) continue;
    if (auto e = c->advanceForTick()) entered.push_back(std::move(*e));
  }
  // 2. ENTER_FRAME to everyone listening.
  broadcastEnterFrame();
  // 3. Scripts of the frames entered, parents before children.
  for (auto& e : entered) Clip::runEntered(e);
  // A sounding stream more than a frame behind its clock catches up one frame at a time, so
  // that no frame script is skipped.
  std::vector<std::weak_ptr<Clip>> behind;
  // Copied first, since running frames can start or end streams and so change streams_ through
  // noteStream.
  for (auto* c : streams_) behind.push_back(std::static_pointer_cast<Clip>(c->shared_from_this()));
  for (auto& w : behind) {
    // The limit ends the loop even if the stream's count of due frames never drops.
    for (int guard = 0; guard < 10000; ++guard) {
      auto c = w.lock();
      if (!c || !c->onStage() || !c->followingStream() || !c->isPlaying()) break;
      if (c->streamFramesDue(now_) <= 0) break;
      auto e = c->advanceForTick();
      if (!e) break;
      Clip::runEntered(*e);
    }
  }
  // 4. Timers and delayed calls that are due.
  scheduler_.runDue(now_);
  // 5. Tweens and other per-tick work.
  tweens_.update(now_);
}

// Gives null both outside the stage and where only the stage itself is hit; the pointer methods
// then send their event to the stage.
DisplayObject* Player::hitTest(Point stagePt) const {
  if (!Rect{0, 0, stage_->stageW, stage_->stageH}.contains(stagePt)) return nullptr;
  Hit h = stage_->hitTest(stagePt);
  if (h.target == stage_.get()) return nullptr;
  return h.target;
}

void Player::pointerDown(double x, double y, int id, bool touch) {
  DisplayObject* hit = hitTest({x, y});
  DisplayObject* target = hit ? hit : stage_.get();
  // A new press replaces an earlier one with the same id that never saw its release.
  std::erase_if(presses_, [&](const Press& p) { return p.id == id; });
  presses_.push_back({id, target->shared_from_this()});
  // With no hit the cast gives null too, so pressing an empty spot clears the focus. Focus changes
  // before the event goes out, so listeners already see the new state.
  auto* tf = dynamic_cast<TextField*>(hit);
  if (tf && tf->editable)
    focus_ = std::static_pointer_cast<TextField>(tf->shared_from_this());
  else
    focus_.reset();
  PointerEvent e(ev::POINTER_DOWN, x, y, id, touch);
  target->dispatch(e);
}

void Player::pointerMove(double x, double y, int id, bool touch) {
  DisplayObject* hit = hitTest({x, y});
  DisplayObject* target = hit ? hit : stage_.get();
  PointerEvent e(ev::POINTER_MOVE, x, y, id, touch);
  target->dispatch(e);
}

// TAP and then CLICK follow POINTER_UP only if press and release hit the same object. The stage is
// checked before each, because a listener may have removed the target.
void Player::pointerUp(double x, double y, int id, bool touch) {
  DisplayObject* hit = hitTest({x, y});
  DisplayObject* target = hit ? hit : stage_.get();
  std::shared_ptr<DisplayObject> pressed;
  for (auto it = presses_.begin(); it != presses_.end(); ++it)
    if (it->id == id) {
      pressed = it->target.lock();
      presses_.erase(it);
      break;
    }
  // Keeps the target alive through all three dispatches, even if a listener drops it from the
  // tree.
  auto keep = target->shared_from_this();
  PointerEvent up(ev::POINTER_UP, x, y, id, touch);
  target->dispatch(up);
  if (pressed && pressed.get() == target && target->onStage()) {
    PointerEvent tap(ev::TAP, x, y, id, touch);
    target->dispatch(tap);
    if (target->onStage()) {
      PointerEvent click(ev::CLICK, x, y, id, touch);
      target->dispatch(click);
    }
  }
}

// Returns false when a listener prevented the default action, true otherwise; an unprevented Back
// also requests the exit.
bool Player::keyDown(Key key, int code) {
  KeyEvent e(key, code);
  keys_.deliver(e);
  if (e.defaultPrevented()) return false;
  if (key == Key::Back) requestExit();
  return true;
}

void Player::textInput(const std::string& utf8) {
  if (auto f = focus_.lock())
    if (f->editable && f->onStage()) f->insertText(utf8);
}

void Player::textBackspace() {
  if (auto f = focus_.lock())
    if (f->editable && f->onStage()) f->backspace();
}

void Player::textSubmit() {
  if (auto f = focus_.lock())
    if (f->editable && f->onStage()) {
      Event e(ev::SUBMIT);
      f->dispatch(e);
    }
}

void Player::stopAllSounds() {
  if (platform_.audio) platform_.audio->stopAll();
  // Loops over a copy, because a clip that falls silent may be erased from streams_ by noteStream.
  for (auto* c : std::vector<Clip*>(streams_)) c->silence();
}

void Player::setSpeechSpeed(double speed) {
  // Written as a negation so that NaN is refused along with zero and negative speeds.
  if (!(speed > 0) || speed == speechSpeed_) return;
  speechSpeed_ = speed;
  if (platform_.audio) platform_.audio->setSpeed(speed);
  for (auto* c : std::vector<Clip*>(streams_)) c->speedChanged();
}

DrawList Player::drawList() const { return buildDrawList(*stage_, focus_.lock().get()); }

std::shared_ptr<Image> Player::renderStage(int w, int h) const {
  if (!platform_.renderer) return nullptr;
  return platform_.renderer->render(drawList(), stage_->stageW, stage_->stageH, stage_->color, w, h);
}

namespace {
void collectSubtree(const DisplayObject* o, std::vector<const DisplayObject*>& out) {
  out.push_back(o);
  if (auto* c = dynamic_cast<const Container*>(o))
    for (auto& ch : c->children()) collectSubtree(ch.get(), out);
}
}  // namespace

// Asks the departing objects which targets hold their listeners, then sweeps the scheduler,
// tweens, key listeners and those targets with one OwnerSet. Targets are held weakly, so one
// already destroyed is passed over.
void Player::subtreeLeftStage(DisplayObject* top) {
  std::vector<const DisplayObject*> subtree;
  collectSubtree(top, subtree);
  // The other targets that hold listeners of the objects that left (each asked while it lives).
  std::vector<EventTarget::Liveness> holding;
  for (const DisplayObject* o : subtree)
    for (auto& t : const_cast<DisplayObject*>(o)->takeListenerTargets()) holding.push_back(std::move(t));
  // Takes over the vector, so the loop over subtree has to come first.
  const OwnerSet gone(std::move(subtree));
  scheduler_.cancelOwners(gone);
  tweens_.cancelOwners(gone);
  keys_.offOwners(gone);
  for (auto& w : holding)
    if (auto t = w.lock()) (*t)->offOwners(gone);
  if (auto f = focus_.lock())
    if (gone.contains(f.get())) focus_.reset();
}

// Repeated calls with the same state change nothing. The list holds raw pointers, so a clip must
// be reported as not sounding before it is destroyed.
void Player::noteStream(Clip* c, bool sounding) {
  auto it = std::find(streams_.begin(), streams_.end(), c);
  if (sounding && it == streams_.end()) streams_.push_back(c);
  if (!sounding && it != streams_.end()) streams_.erase(it);
}

}  // namespace rt
