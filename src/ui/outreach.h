#pragma once
#include <memory>
#include <string>

#include "platform/services.h"
#include "runtime/clip.h"
#include "ui/radio_button.h"

namespace ui {

// The help clip: a tap on its button `btnHelp` asks for the credits overlay (GO_TO_CREDITS,
// bubbling, so the main class hears it from any screen).
class mcHelp : public rt::Clip {
 public:
  explicit mcHelp(std::shared_ptr<const rt::Symbol> symbol);
};

// A clip with one button that opens an address in a new window. `storeOnly` clips hide
// themselves outside the store edition. The setting is read once, on the first frame.
class LinkClip : public rt::Clip {
 public:
  // `storeOnly`: shown only in the store edition, which `storeEdition` says this run is.
  LinkClip(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services, std::string button,
           std::string address, bool storeOnly, bool storeEdition);
  const std::string& address() const { return address_; }

 private:
  const platform::Services& services_;
  std::string button_, address_;
  bool storeOnly_, storeEdition_;
};

// A picture that shows only in the store edition.
class StoreEditionPicture : public rt::Clip {
 public:
  StoreEditionPicture(std::shared_ptr<const rt::Symbol> symbol, bool storeEdition);
};

// The PayPal popup: six amounts in the radio group "colorGrp", `submit` sends the donation
// request for the chosen amount (`strDonate`), `btnClose` hides the popup and keeps the choice.
class mcPaypal : public rt::Clip {
 public:
  static inline const std::string DEFAULT_AMOUNT = "10 USD";
  static inline const std::string GROUP_NAME = "colorGrp";
  mcPaypal(std::shared_ptr<const rt::Symbol> symbol, const platform::Services& services);

  std::string strDonate = DEFAULT_AMOUNT;
  const RadioButtonGroup* group() const { return group_.get(); }

 private:
  void firstFrame();
  void submitHandler();
  void closeHandler();

  const platform::Services& services_;
  std::unique_ptr<RadioButtonGroup> group_;
};

// The bank-transfer panel: a tap anywhere on it hides it.
class mcBankDetails : public rt::Clip {
 public:
  explicit mcBankDetails(std::shared_ptr<const rt::Symbol> symbol);
};

}  // namespace ui
