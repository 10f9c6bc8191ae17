/*
 * Turns clips drawn in the content into radio buttons and keeps at most one of them chosen. A
 * click on a clip runs the group's listener, which selects by index and then delivers a CLICK to
 * the group's own listeners. Clips and dots are held weakly, so either may be gone by the time
 * they are used.
 */
#include "ui/radio_button.h"

#include "runtime/text_field.h"

namespace ui {

namespace {

// The ring of a drawn radio button: its first circle.
rt::Shape* ringOf(rt::Container& button) {
  for (auto& ch : button.children())
    if (auto* s = dynamic_cast<rt::Shape*>(ch.get()); s && s->type == rt::Shape::Type::Circle) return s;
  return nullptr;
}

}  // namespace

RadioButton::RadioButton(rt::Clip& button, std::string value)
    : button_(std::static_pointer_cast<rt::Clip>(button.self())), value_(std::move(value)) {
  if (rt::Shape* ring = ringOf(button)) {
    auto dot = std::make_shared<rt::Shape>();
    dot->name = "dot";
    dot->type = rt::Shape::Type::Circle;
    // The dot is smaller than the ring, so the outline stays visible: a ring of radius 10 gets a
    // dot of 5.5.
    dot->r = ring->r * 0.55;
    dot->x = ring->x;
    dot->y = ring->y;
    // A ring with a fully transparent stroke would give an invisible dot, so black is used
    // instead.
    dot->fill = ring->stroke.a ? ring->stroke : rt::Color{0, 0, 0, 255};
    dot->mouseEnabled = false;
    dot->visible = false;
    button.addChild(dot);
    dot_ = dot;
  }
}

void RadioButton::setSelected(bool on) {
  selected_ = on;
  if (auto d = dot_.lock()) d->visible = on;
}

std::string RadioButton::labelOf(const rt::Container& button) {
  for (auto& ch : button.children())
    if (auto* t = dynamic_cast<rt::TextField*>(ch.get())) return t->text;
  return "";
}

// The click listeners capture this group, so they must come off any button that outlives it.
RadioButtonGroup::~RadioButtonGroup() {
  for (auto& b : buttons_)
    if (auto* c = b->button()) c->off(rt::ev::CLICK, "radio:" + name_);
}

void RadioButtonGroup::add(rt::Clip& button, const std::shared_ptr<rt::DisplayObject>& owner) {
  for (auto& b : buttons_)
    if (b->button() == &button) return;
  // Buttons are only ever appended, so the index captured by the listener stays right.
  const size_t index = buttons_.size();
  buttons_.push_back(std::make_unique<RadioButton>(button, RadioButton::labelOf(button)));
  button.on(
      rt::ev::CLICK, "radio:" + name_,
      [this, index](rt::Event&) {
        select(index);
        rt::Event click(rt::ev::CLICK);
        deliver(click);
      },
      owner);
}

// Delivers no CLICK, so code can show a choice without setting off the group's listeners.
void RadioButtonGroup::select(size_t index) {
  if (index >= buttons_.size()) return;
  selected_ = static_cast<int>(index);
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

const RadioButton* RadioButtonGroup::selection() const {
  return selected_ < 0 ? nullptr : buttons_[static_cast<size_t>(selected_)].get();
}

}  // namespace ui

