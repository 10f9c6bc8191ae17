#include "ui/credits_screen.h"

CreditsScreen::CreditsScreen(std::shared_ptr<const rt::Symbol> symbol) : rt::Clip(std::move(symbol)) {}
CreditsScreen::~CreditsScreen() = default;
void CreditsScreen::showHandler() {}
void CreditsScreen::closeHandler() {}
void CreditsScreen::firstFrame() {}
void CreditsScreen::wireActions() {}
void CreditsScreen::shareHandler() {}
void CreditsScreen::rateHandler() {}
void CreditsScreen::feedbackHandler() {}
void CreditsScreen::ourWorkHandler() {}
void CreditsScreen::mailHandler() {}
