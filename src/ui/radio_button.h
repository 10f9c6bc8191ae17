#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/event.h"
#include "runtime/shape.h"

namespace ui {

class RadioButtonGroup;

// A radio button made of a button drawn in the content: its label and value are the text of
// the button's label field, and a dot drawn in its ring shows it chosen. A click chooses it.
class RadioButton {
 public:
  RadioButton(rt::Clip& button, std::string value);
  rt::Clip* button() const { return button_.lock().get(); }
  const std::string& value() const { return value_; }
  bool selected() const { return selected_; }
  void setSelected(bool on);

  // The text of the button's first text field ("" when it has none).
  static std::string labelOf(const rt::Container& button);

 private:
  std::weak_ptr<rt::Clip> button_;
  std::weak_ptr<rt::Shape> dot_;
  std::string value_;
  bool selected_ = false;
};

// Radio buttons under one name: choosing one clears the others. Listeners on the group hear a
// CLICK whenever one of its buttons is clicked (after the choice is made).
class RadioButtonGroup : public rt::EventTarget {
 public:
  explicit RadioButtonGroup(std::string name) : name_(std::move(name)) {}
  RadioButtonGroup(const RadioButtonGroup&) = delete;
  RadioButtonGroup& operator=(const RadioButtonGroup&) = delete;
  ~RadioButtonGroup() override;

  const std::string& name() const { return name_; }
  // Puts the button in the group, its value taken from its label. `owner` is what the button's
  // click listener belongs to.
  void add(rt::Clip& button, const std::shared_ptr<rt::DisplayObject>& owner);
  void select(size_t index);
  // The chosen button, or null before any is chosen.
  const RadioButton* selection() const;
  const std::vector<std::unique_ptr<RadioButton>>& buttons() const { return buttons_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<RadioButton>> buttons_;
  int selected_ = -1;
};

}  // namespace ui
